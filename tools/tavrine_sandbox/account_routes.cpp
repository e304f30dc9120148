/*
 * Serves account registration, login and the signed-in account's own details over HTTP with JSON
 * bodies. Each request passes a gate first: an API key for register and login, a session for the
 * details. Register and login then read the body, check it, change the shared state and finish by
 * issuing an access token. Login also consults the throttle in the shared context before it looks
 * at the PIN, and records failures there.
 */
#include "account_routes.h"

#include "http_json.h"
#include "pin_hash.h"
#include "request_gate.h"

#include <QDateTime>
#include <QHttpServer>

namespace tavrine::sandbox {
namespace {

using Clock = LoginThrottle::Clock;
using namespace std::chrono_literals;

std::string isoUtc(const QDateTime &time)
{
    // Converting first makes the text end in Z whatever zone the time carries: 12:00 at +02:00 is
    // written as 10:00:00.000Z.
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

QHttpServerResponse badRequest(std::string_view message)
{
    return errorResponse(StatusCode::BadRequest, "bad_request", message);
}

QHttpServerResponse signedIn(SandboxState &state, const QString &accountId, const QString &deviceId)
{
    const QString token = state.issueToken(accountId, deviceId);
    return jsonResponse(Json{{"access_token", token.toStdString()}, {"account_id", accountId.toStdString()}});
}

// The members that register and login share, read into a device record.
LinkedDevice readDevice(BodyFields &fields)
{
    // Only device_id is required. A missing one is noted in the fields and not reported here, so
    // callers must check fields.ok() before they use the record.
    LinkedDevice device;
    device.id = fields.required("device_id");
    device.name = fields.optional("device_name", QStringLiteral("Unknown Device"));
    device.platform = fields.optional("platform", QStringLiteral("unknown"));
    device.fingerprint = fields.optional("fingerprint");
    return device;
}

QHttpServerResponse registerAccount(const QHttpServerRequest &request, SandboxContext &context)
{
    const auto body = jsonObjectBody(request);
    if (!body)
        return badRequest("body must be a JSON object");
    BodyFields fields(*body);
    const QString pin = fields.required("pin");
    LinkedDevice device = readDevice(fields);
    if (!fields.ok())
        return badRequest(fields.problem());
    // Runs after fields.ok(), so an absent PIN is reported as a missing member and not as a
    // malformed one.
    if (!isWellFormedPin(pin))
        return badRequest("pin must be exactly 4 digits");
    // Checked before createAccount, so a device that already belongs to an account cannot register
    // a second one.
    if (context.state.accountOwningDevice(device.id)) {
        return errorResponse(StatusCode::Conflict, "device_has_account",
                             "This device already belongs to an account; log in instead");
    }
    // Copied now because the device is moved into createAccount before signedIn needs its ID.
    const QString deviceId = device.id;
    const QString accountId =
        context.state.createAccount(hashPin(pin), std::move(device), QDateTime::currentDateTimeUtc());
    return signedIn(context.state, accountId, deviceId);
}

QHttpServerResponse tooManyAttempts(std::chrono::seconds retryAfter)
{
    QHttpServerResponse response = errorResponse(StatusCode::TooManyRequests, "too_many_attempts",
                                                 "Too many failed logins; try again later");
    response.setHeader("Retry-After", QByteArray::number(qint64(retryAfter.count())));
    return response;
}

QHttpServerResponse logIn(const QHttpServerRequest &request, SandboxContext &context)
{
    const auto body = jsonObjectBody(request);
    if (!body)
        return badRequest("body must be a JSON object");
    BodyFields fields(*body);
    // The tidied ID feeds both the throttle key and the lookup, so adding spaces or changing case
    // does not start a new failure count.
    const QString accountId = fields.required("account_id").trimmed().toUpper();
    const QString pin = fields.required("pin");
    LinkedDevice device = readDevice(fields);
    if (!fields.ok())
        return badRequest(fields.problem());
    if (!isWellFormedPin(pin))
        return badRequest("pin must be exactly 4 digits");

    // Failures count against the account (guessing one account's PIN) and against the device
    // (trying one PIN on many accounts); either being used up refuses the attempt.
    const QString accountKey = QStringLiteral("account:") + accountId;
    const QString deviceKey = QStringLiteral("device:") + device.id;
    // One clock reading serves both checks and both recorded failures, so they all refer to the
    // same moment.
    const auto now = Clock::now();
    auto &throttle = context.loginThrottle;
    const auto accountRefusal = throttle.refusedFor(accountKey, now);
    const auto deviceRefusal = throttle.refusedFor(deviceKey, now);
    // The longer wait wins, with no refusal counting as zero: 30 s for the account and none for
    // the device gives 30 s. Returning here means a refused attempt never reaches the PIN check
    // and is not recorded as another failure.
    if (accountRefusal || deviceRefusal)
        return tooManyAttempts(std::max(accountRefusal.value_or(0s), deviceRefusal.value_or(0s)));

    const Account *account = context.state.account(accountId);
    // An unknown account and a wrong PIN get the same answer and both count as failures. The null
    // test must come first, as the PIN check reads through the pointer.
    if (!account || !pinMatches(pin, account->pin)) {
        throttle.recordFailure(accountKey, now);
        throttle.recordFailure(deviceKey, now);
        return errorResponse(StatusCode::Unauthorized, "invalid_credentials", "Invalid account ID or PIN");
    }

    const QString deviceId = device.id;
    // Linking waits until the PIN has matched, so the device limit is reported only to someone who
    // knows it. A device that is already linked simply gets a new token.
    switch (context.state.linkDevice(accountId, std::move(device), QDateTime::currentDateTimeUtc())) {
    case SandboxState::LinkOutcome::Linked:
    case SandboxState::LinkOutcome::AlreadyLinked:
        return signedIn(context.state, accountId, deviceId);
    case SandboxState::LinkOutcome::DeviceLimitReached:
        return errorResponse(StatusCode::Forbidden, "device_limit",
                             "This account already has the most devices it may have; remove one first");
    case SandboxState::LinkOutcome::NoSuchAccount:
        // Leaves the switch for the same reply that a failed lookup gets.
        break;
    }
    return errorResponse(StatusCode::Unauthorized, "invalid_credentials", "Invalid account ID or PIN");
}

QHttpServerResponse accountDetails(const Session &session, const SandboxState &state)
{
    const Account *account = state.account(session.accountId);
    // A session may name an account the state no longer has; the reply is then 401, as for a bad
    // token.
    if (!account)
        return errorResponse(StatusCode::Unauthorized, "invalid_token", "The account no longer exists");
    return jsonResponse(Json{{"id", account->id.toStdString()},
                             {"device_count", account->devices.size()},
                             {"created_at", isoUtc(account->createdAt)},
                             {"display_name", account->displayName.toStdString()},
                             {"max_devices", SandboxState::kMaxDevicesPerAccount}});
}

} // namespace

// The handlers keep a reference to the context, so it must outlive the server's use of these
// routes.
void addAccountRoutes(QHttpServer &server, SandboxContext &context)
{
    server.route(QStringLiteral("/api/accounts/register"), QHttpServerRequest::Method::Post,
                 [&context](const QHttpServerRequest &request) {
                     return withApiKey(request, context, [&] { return registerAccount(request, context); });
                 });
    server.route(QStringLiteral("/api/accounts/login"), QHttpServerRequest::Method::Post,
                 [&context](const QHttpServerRequest &request) {
                     return withApiKey(request, context, [&] { return logIn(request, context); });
                 });
    server.route(QStringLiteral("/api/accounts/me"), QHttpServerRequest::Method::Get,
                 [&context](const QHttpServerRequest &request) {
                     return withSession(request, context, [&](const Session &session) {
                         return accountDetails(session, context.state);
                     });
                 });
}

} // namespace tavrine::sandbox
