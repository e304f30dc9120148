/*
 * Logs requests at two points: a hook after the routed ones, and the fallback handler, which
 * writes its own response and so must log for itself.
 */
#include "request_log.h"

#include "http_json.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTextStream>

namespace tavrine::sandbox {
namespace {

void logLine(const QHttpServerRequest &request, StatusCode status)
{
    // valueToKey returns null for a value that names no single method; the line then shows "?".
    // Names come as "Get", hence the upper-casing.
    const char *method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
        static_cast<int>(request.method()));
    QTextStream(stderr) << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) << ' '
                        << QByteArray(method ? method : "?").toUpper() << ' '
                        << request.url().path(QUrl::FullyEncoded) << ' ' << static_cast<int>(status)
                        << Qt::endl;
}

} // namespace

void addRequestLog(QHttpServer &server)
{
    server.afterRequest([](QHttpServerResponse &&response, const QHttpServerRequest &request) {
        logLine(request, response.statusCode());
        return std::move(response);
    });
    server.setMissingHandler([](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        QHttpServerResponse response = errorResponse(StatusCode::NotFound, "not_found", "Not Found");
        logLine(request, response.statusCode());
        response.write(std::move(responder));
    });
}

} // namespace tavrine::sandbox
