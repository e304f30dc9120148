#include "server_routes.h"

#include "catalogue.h"
#include "http_json.h"
#include "request_gate.h"

#include <QHttpServer>

namespace tavrine::sandbox {

void addServerRoutes(QHttpServer &server, SandboxContext &context)
{
    server.route(QStringLiteral("/api/servers/all"), QHttpServerRequest::Method::Get,
                 [&context](const QHttpServerRequest &request) {
                     return withApiKey(request, context, [] { return jsonResponse(sandboxCatalogue()); });
                 });
    // The signed-in list is the same today; it is its own route because the client treats it so.
    server.route(QStringLiteral("/api/servers/"), QHttpServerRequest::Method::Get,
                 [&context](const QHttpServerRequest &request) {
                     return withSession(request, context,
                                        [](const Session &) { return jsonResponse(sandboxCatalogue()); });
                 });
}

} // namespace tavrine::sandbox
