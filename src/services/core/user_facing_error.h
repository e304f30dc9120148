#pragma once

// Failures that end an operation with one text for the user.

#include <QString>

#include <exception>

namespace tavrine {

class UserFacingError : public std::exception
{
public:
    // The text as the user sees it.
    virtual QString displayText() const = 0;
    const char *what() const noexcept override { return "user-facing error"; }
};

// A failure of the tunnel-client driver; shown as "Exception: " and its message.
class DriverException : public UserFacingError
{
public:
    explicit DriverException(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }
    QString displayText() const override { return QStringLiteral("Exception: ") + m_message; }

private:
    QString m_message;
};

// A child process that the system refused to start; shown as the system's own text.
class ProcessStartException : public UserFacingError
{
public:
    explicit ProcessStartException(QString systemText) : m_systemText(std::move(systemText)) {}
    QString displayText() const override { return m_systemText; }

private:
    QString m_systemText;
};

} // namespace tavrine
