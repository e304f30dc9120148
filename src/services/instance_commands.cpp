/*
 * Turns one JSON request into one JSON reply by driving the VPN controller and watching its state.
 * handle() picks the command; status and locations are answered at once, while connect and
 * disconnect are coroutines that suspend in waitForState() until the state fits. The controller's
 * change signal is relayed through controllerChanged, which wakes those waits. Either object can
 * go away during a wait, so pointers are checked again after it.
 */
#include "services/instance_commands.h"

#include "services/instance_protocol.h"
#include "services/log_categories.h"
#include "services/vpn_service.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QJsonArray>

#include <algorithm>

namespace tavrine {

namespace {

using namespace instance_protocol;

const QString kOk = QStringLiteral("ok");

// The text is for people, the reason for programs. service_messages.cpp finds translations by the
// exact English text, so a text changed here must be changed there too, or it is shown in English.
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

const QString kSignedOutText = QStringLiteral("Not signed in. Open Tavrine VPN and sign in first.");

// The states a command waits for. (Named lists: g++ 12 cannot hold a braced list across co_await.)
const QList<VPNState> kDown{VPNState::disconnected, VPNState::error};
// Includes the end states, as the tunnel may already be down when the wait first looks.
const QList<VPNState> kGoingDown{VPNState::disconnecting, VPNState::disconnected, VPNState::error};
const QList<VPNState> kComingUp{VPNState::connecting, VPNState::connected};
// Leaves out connecting and disconnecting, the two states that are still on their way to another.
const QList<VPNState> kSettled{VPNState::connected, VPNState::error, VPNState::disconnected};

} // namespace

InstanceCommands::InstanceCommands(VPNService *vpn, QObject *parent)
    : QObject(parent)
    , m_vpn(vpn)
{
    connect(vpn, &VPNService::changed, this, &InstanceCommands::controllerChanged);
}

// The request is taken by value because the coroutine can outlive the caller's object. A missing
// "command" reads as an empty string and ends as an unknown command; a missing "location" means
// the selected one.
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
    // The key is present even when nothing is selected; its value is then JSON null.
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

// Checks everything that can be refused first, then waits out a running disconnect, starts or
// switches the tunnel, and waits for the outcome. A tunnel already up or coming up at the wanted
// location is not restarted.
QCoro::Task<QJsonObject> InstanceCommands::connectTo(QString locationId)
{
    if (!m_vpn->isSignedIn())
        co_return refusal(kSignedOutText, kReasonSignedOut);
    // Asking for the location that is already selected is a plain connect, not a switch.
    const bool switching = !locationId.isEmpty() && locationId != m_vpn->selectedServerId();
    if (!locationId.isEmpty()) {
        const auto &servers = m_vpn->servers();
        const bool known = std::any_of(servers.begin(), servers.end(),
                                       [&locationId](const ServerConfig &server) { return server.id == locationId; });
        if (!known)
            co_return refusal(QStringLiteral("Unknown location \"%1\". \"tavrine locations\" lists them.").arg(locationId),
                              kReasonUnknownLocation);
    }

    // The coroutine's frame can outlive this object, and a plain `this` would not show that.
    QPointer self(this);
    const auto timedOut = [] { return refusal(QStringLiteral("The tunnel did not come up in time."), kReasonTimedOut); };
    if (m_vpn->state() == VPNState::disconnecting && !co_await waitForState(kDown))
        co_return timedOut();
    // Read before the switch is requested: it tells whether an old tunnel has to be seen going
    // down.
    const auto state = m_vpn->state();
    if (switching) {
        // Selects the location and connects there; a tunnel that is up or coming up first
        // comes down, and the new one starts after the controller's pause.
        m_vpn->switchServerById(locationId);
        // Both waits are needed before the final one. Without the first, the old tunnel's
        // "connected" would pass for the new one's; without the second, "disconnected" during the
        // pause would pass for a failed attempt.
        if (state == VPNState::connected || state == VPNState::connecting) {
            if (!co_await waitForState(kGoingDown))
                co_return timedOut();
            if (!co_await waitForState(kComingUp))
                co_return timedOut();
        }
    } else if (state != VPNState::connected && state != VPNState::connecting) {
        m_vpn->connectTunnel();
    }
    if (!co_await waitForState(kSettled) || !self)
        co_return timedOut();
    // Settled without being connected is a failure; the controller's own message is preferred when
    // it has one.
    if (m_vpn->state() != VPNState::connected) {
        const auto message = m_vpn->errorMessageText();
        co_return refusal(message.isEmpty() ? QStringLiteral("The tunnel did not come up.") : message, kReasonFailed);
    }
    co_return statusReply();
}

// Does nothing to a tunnel that is already disconnected and reports the status. After a failed
// attempt the controller is still told to disconnect, and "error" counts as down, which the reply
// shows as "disconnected".
QCoro::Task<QJsonObject> InstanceCommands::disconnectTunnel()
{
    QPointer self(this);
    if (m_vpn->state() != VPNState::disconnected) {
        m_vpn->disconnectTunnel();
        if (!co_await waitForState(kDown) || !self)
            co_return refusal(QStringLiteral("The tunnel did not come down in time."), kReasonTimedOut);
    }
    co_return statusReply();
}

// Looks at the state before suspending, so a state that already fits returns at once. Each call
// has its own time limit, so a switch that waits three times can take up to three times the settle
// timeout.
QCoro::Task<bool> InstanceCommands::waitForState(QList<VPNState> states)
{
    QPointer self(this);
    // One deadline for the whole loop: with 90 seconds, a change after 30 that does not fit leaves
    // 60 for the next wait, so frequent changes cannot prolong it.
    const QDeadlineTimer deadline(m_settleTimeout);
    while (self && m_vpn && !states.contains(m_vpn->state())) {
        const auto left = deadline.remainingTimeAsDuration();
        if (left <= decltype(left)::zero())
            co_return false;
        (void)co_await qCoro(this, &InstanceCommands::controllerChanged,
                             std::chrono::duration_cast<std::chrono::milliseconds>(left));
    }
    // The loop also ends when either object is gone, and that must not count as reaching the
    // state.
    co_return self && m_vpn;
}

} // namespace tavrine
