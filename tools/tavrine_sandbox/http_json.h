#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

class QHttpServerRequest;

namespace tavrine::sandbox {

using Json = nlohmann::ordered_json;
using StatusCode = QHttpServerResponse::StatusCode;

QHttpServerResponse jsonResponse(const Json &body, StatusCode status = StatusCode::Ok);
// {"error": <code word>, "message": <text for people>} with the given status.
QHttpServerResponse errorResponse(StatusCode status, std::string_view error, std::string_view message);

// The value of a request header, matched without regard to case; empty when absent.
QByteArray headerValue(const QHttpServerRequest &request, QByteArrayView name);

// The request body when it is one JSON object.
std::optional<Json> jsonObjectBody(const QHttpServerRequest &request);

// Reads the text members of a request object and remembers the first thing wrong with them,
// so a handler can read all members first and answer one 400 afterwards.
class BodyFields {
public:
    explicit BodyFields(const Json &body);

    // A member that must be present as non-empty text.
    QString required(const char *key);
    // A member that may be absent or null, then fallback; present, it must be text.
    QString optional(const char *key, const QString &fallback = {});

    bool ok() const { return m_problem.empty(); }
    const std::string &problem() const { return m_problem; }

private:
    void note(const char *key, std::string_view what);

    const Json &m_body;
    std::string m_problem;
};

} // namespace tavrine::sandbox
