#pragma once

// Failures of the backend client.

#include "services/core/user_facing_error.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace tavrine {

// The backend could not be reached, or answered with a status outside 200-299. Callers show
// `message` and branch on `statusCode`, which is absent when no response arrived.
class ApiException : public UserFacingError
{
public:
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt)
        : message(std::move(message))
        , statusCode(statusCode)
    {
    }

    QString displayText() const override { return message; }
    const char *what() const noexcept override { return "backend call failed"; }

    QString message;
    std::optional<int> statusCode;
};

// A body or record of the wrong shape: bytes that do not decode, text that is not JSON, the
// wrong JSON kind or member type, a date that does not parse. Never shown to the user as is;
// callers turn it into their own text. Its text names the member, never a value.
class ApiFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavrine
