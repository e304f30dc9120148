/*
 * Shared JSON plumbing for the route handlers: it parses request bodies, picks out text members
 * and headers, and builds responses. A handler gets an object from jsonObjectBody, reads its
 * members through BodyFields, then checks ok() and can send problem() as the error message.
 */
#include "http_json.h"

#include <QHttpServerRequest>

namespace tavrine::sandbox {
namespace {

constexpr qsizetype kMaxMemberLength = 256; // device IDs are 32 characters, names a few words

} // namespace

QHttpServerResponse jsonResponse(const Json &body, StatusCode status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"),
                               QByteArray::fromStdString(body.dump()), status);
}

QHttpServerResponse errorResponse(StatusCode status, std::string_view error, std::string_view message)
{
    return jsonResponse(Json{{"error", error}, {"message", message}}, status);
}

QByteArray headerValue(const QHttpServerRequest &request, QByteArrayView name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::optional<Json> jsonObjectBody(const QHttpServerRequest &request)
{
    // With exceptions off, malformed or empty input gives a discarded value, which is not an
    // object. The one check below thus covers bad syntax as well as valid arrays, numbers and
    // null.
    Json body = Json::parse(request.body().toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!body.is_object())
        return std::nullopt;
    return body;
}

BodyFields::BodyFields(const Json &body)
    : m_body(body)
{
}

// A number under "pin" is reported as "pin must be text": optional() has noted that already, so
// the empty result isn't also called missing.
QString BodyFields::required(const char *key)
{
    const QString value = optional(key);
    if (ok() && value.isEmpty())
        note(key, "is required");
    return value;
}

QString BodyFields::optional(const char *key, const QString &fallback)
{
    const auto member = m_body.find(key);
    if (member == m_body.end() || member->is_null())
        return fallback;
    if (!member->is_string()) {
        note(key, "must be text");
        return fallback;
    }
    const QString value = QString::fromStdString(member->get<std::string>());
    // Counted in UTF-16 units: 256 pass, 257 are refused.
    if (value.size() > kMaxMemberLength) {
        note(key, "is too long");
        return fallback;
    }
    return value;
}

void BodyFields::note(const char *key, std::string_view what)
{
    if (m_problem.empty())
        m_problem = std::string(key) + " " + std::string(what);
}

} // namespace tavrine::sandbox
