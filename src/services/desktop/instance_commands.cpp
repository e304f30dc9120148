#include "services/desktop/instance_commands.h"

#include "services/desktop/instance_protocol.h"
#include "services/logging/log_categories.h"
#include "services/connection/vpn_service.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QTimer>

#include <algorithm>

namespace tavrine {

namespace {

using namespace instance_protocol;

const QString kOk = QStringLiteral("ok");

QJsonObject refusal(const QString &text, QLatin1String reason)
{
    return {{kOk, false}, {QStringLiteral("error"), text}, {QStringLiteral("reason"), QString(reason)}};
}

// The state as the window shows it: a failed attempt reads "disconnected".
QString stateName(VPNState state)
{
    switch (state) {
    case VPNState::connected:
        return QStringLiteral("connected");
    case VPNState::connecting:
        return QStringLiteral("connecting");
    case VPNState::disconnecting:
        return QStringLiteral("disconnecting");
    case VPNState::disconnected:
    case VPNState::error:
        break;
    }
    return QStringLiteral("disconnected");
}

QJsonObject locationObject(const ServerConfig &server)
{
    return {{QStringLiteral("id"), server.id},
            {QStringLiteral("name"), server.name},
            {QStringLiteral("country"), server.country},
            {QStringLiteral("countryCode"), server.countryCode}};
}

// The refusals stay in English, for the log and the --json answer; the command line prints them
// in the user's language (services/language/service_messages.cpp lists them).
const QString kSignedOutText = QStringLiteral("Not signed in. Open Tavrine VPN and sign in first.");

} // namespace

InstanceCommands::InstanceCommands(VPNService *vpn, QObject *parent)
    : QObject(parent)
    , m_vpn(vpn)
{
}

QCoro::Task<QJsonObject> InstanceCommands::handle(QJsonObject request)
{
    const auto command = request.value(QStringLiteral("command")).toString();
    qCInfo(lcApp).noquote() << "Request from the command line or another launch:" << command;
    if (!m_vpn)
        co_return refusal(QStringLiteral("Tavrine VPN is shutting down."), kReasonFailed);
    if (command == kShow) {
        Q_EMIT showRequested();
        co_return QJsonObject{{kOk, true}};
    }
    if (command == kStatus)
        co_return statusReply();
    if (command == kLocations)
        co_return locationsReply();
    if (command == kConnect)
        co_return co_await connectTo(request.value(QStringLiteral("location")).toString());
    if (command == kDisconnect)
        co_return co_await disconnectTunnel();
    co_return refusal(QStringLiteral("Unknown command \"%1\".").arg(command), kReasonBadRequest);
}

QJsonObject InstanceCommands::statusReply() const
{
    QJsonObject reply{{kOk, true},
                      {QStringLiteral("state"), stateName(m_vpn->state())},
                      {QStringLiteral("signedIn"), m_vpn->isSignedIn()}};
    const auto &selected = m_vpn->selectedServer();
    reply.insert(QStringLiteral("location"), selected ? QJsonValue(locationObject(*selected)) : QJsonValue());
    if (m_vpn->state() == VPNState::connected) {
        const auto &stats = m_vpn->stats();
        reply.insert(QStringLiteral("stats"),
                     QJsonObject{{QStringLiteral("bytesSent"), qint64(stats.bytesSent)},
                                 {QStringLiteral("bytesReceived"), qint64(stats.bytesReceived)},
                                 {QStringLiteral("durationSeconds"),
                                  qint64(std::chrono::duration_cast<std::chrono::seconds>(stats.duration).count())}});
    }
    return reply;
}

QJsonObject InstanceCommands::locationsReply() const
{
    QJsonArray locations;
    const auto selectedId = m_vpn->selectedServerId();
    for (const auto &server : m_vpn->servers()) {
        auto entry = locationObject(server);
        entry.insert(QStringLiteral("selected"), server.id == selectedId);
        locations.append(entry);
    }
    return {{kOk, true}, {QStringLiteral("locations"), locations}};
}

QCoro::Task<QJsonObject> InstanceCommands::connectTo(QString locationId)
{
    if (!m_vpn->isSignedIn())
        co_return refusal(kSignedOutText, kReasonSignedOut);
    const bool switching = !locationId.isEmpty() && locationId != m_vpn->selectedServerId();
    if (!locationId.isEmpty()) {
        const auto &servers = m_vpn->servers();
        const bool known = std::any_of(servers.begin(), servers.end(),
                                       [&locationId](const ServerConfig &server) { return server.id == locationId; });
        if (!known)
            co_return refusal(QStringLiteral("Unknown location \"%1\". \"tavrine locations\" lists them.").arg(locationId),
                              kReasonUnknownLocation);
    }

    QPointer self(this);
    // The controller's operations aim at where the tunnel should end up: a switch during a
    // connect or a disconnect ends on the new location, a connect during a disconnect ends up.
    if (switching)
        m_vpn->chooseLocation(locationId, VPNService::LocationChoice::Switch);
    else
        m_vpn->connectTunnel();
    const auto outcome = co_await waitUntilSettled();
    if (!self)
        co_return refusal(QStringLiteral("Tavrine VPN is shutting down."), kReasonFailed);
    if (!outcome.settled)
        co_return refusal(QStringLiteral("The tunnel did not come up in time."), kReasonTimedOut);
    if (m_vpn->state() != VPNState::connected) {
        const auto message = outcome.lastError.isEmpty() ? m_vpn->errorMessageText() : outcome.lastError;
        co_return refusal(message.isEmpty() ? QStringLiteral("The tunnel did not come up.") : message, kReasonFailed);
    }
    co_return statusReply();
}

QCoro::Task<QJsonObject> InstanceCommands::disconnectTunnel()
{
    QPointer self(this);
    m_vpn->disconnectTunnel();
    const auto outcome = co_await waitUntilSettled();
    if (!self)
        co_return refusal(QStringLiteral("Tavrine VPN is shutting down."), kReasonFailed);
    if (!outcome.settled)
        co_return refusal(QStringLiteral("The tunnel did not come down in time."), kReasonTimedOut);
    co_return statusReply();
}

QCoro::Task<InstanceCommands::Settling> InstanceCommands::waitUntilSettled()
{
    Settling outcome;
    if (!m_vpn)
        co_return outcome;
    if (!m_vpn->isBusy()) {
        outcome.settled = true;
        co_return outcome;
    }
    // One wake-up per wait, from a timer this frame owns. The controller changes (and may even
    // settle) more than once before this coroutine runs again, and an awaited signal that fires
    // twice reaches its waiter after the wait has ended. The window clears the controller's
    // error once it has shown it, so the last one is kept here.
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(m_vpn, &VPNService::settled, &wake, [&wake] {
        if (wake.isActive())
            wake.start(0);
    });
    QObject::connect(m_vpn, &VPNService::stateChanged, &wake, [vpn = m_vpn, &outcome] {
        if (vpn && !vpn->errorMessageText().isEmpty())
            outcome.lastError = vpn->errorMessageText();
    });
    wake.start(m_settleTimeout);
    co_await qCoro(&wake, &QTimer::timeout);
    outcome.settled = m_vpn && !m_vpn->isBusy();
    co_return outcome;
}

} // namespace tavrine
