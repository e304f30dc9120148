/*
 * Serves the signed-in account's device list and the removal of one device. Both routes pass
 * through withSession first, so a handler runs only with a valid API key and a live token. The
 * account comes from that session and not from the path, and the handlers read or change the
 * shared SandboxState.
 */
#include "device_routes.h"

#include "http_json.h"
#include "request_gate.h"

#include <QHttpServer>

namespace tavrine::sandbox {
namespace {

// The time is converted to UTC before formatting, so the text ends in Z whatever zone lastSeen
// carries. is_active is a constant here and not read from the device.
Json deviceToJson(const LinkedDevice &device)
{
    return Json{{"id", device.id.toStdString()},
                {"device_name", device.name.toStdString()},
                {"platform", device.platform.toStdString()},
                {"last_seen", device.lastSeen.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                {"is_active", true}};
}

QHttpServerResponse listDevices(const Session &session, const SandboxState &state)
{
    Json devices = Json::array();
    // With no account behind the session the answer is still 200 with an empty array, not an
    // error.
    if (const Account *account = state.account(session.accountId)) {
        for (const LinkedDevice &device : account->devices)
            devices.push_back(deviceToJson(device));
    }
    return jsonResponse(devices);
}

QHttpServerResponse removeDevice(const Session &session, SandboxState &state, const QString &deviceId)
{
    // Removing a device drops its token with it, so that installation is signed out at once.
    if (!state.removeDevice(session.accountId, deviceId))
        return errorResponse(StatusCode::NotFound, "no_such_device", "This account has no such device");
    QHttpServerResponse noContent(StatusCode::NoContent);
    noContent.clearHeader("Content-Type"); // Qt labels empty bodies application/x-empty; say nothing
    return noContent;
}

} // namespace

// The handlers keep a reference to context, so it must outlive the server's last request. The
// inner lambdas may capture locals by reference because withSession runs them before it returns.
void addDeviceRoutes(QHttpServer &server, SandboxContext &context)
{
    server.route(QStringLiteral("/api/accounts/me/devices"), QHttpServerRequest::Method::Get,
                 [&context](const QHttpServerRequest &request) {
                     return withSession(request, context, [&](const Session &session) {
                         return listDevices(session, context.state);
                     });
                 });
    server.route(QStringLiteral("/api/accounts/me/devices/<arg>"), QHttpServerRequest::Method::Delete,
                 [&context](const QString &deviceId, const QHttpServerRequest &request) {
                     return withSession(request, context, [&](const Session &session) {
                         return removeDevice(session, context.state, deviceId);
                     });
                 });
}

} // namespace tavrine::sandbox
