#include "services/tunnel/connection_controller.h"

#include "platform/command_runner.h"
#include "platform/platform.h"
#include "services/core/detached_task.h"
#include "services/core/next_emission.h"
#include "services/core/settings.h"
#include "services/core/user_facing_error.h"
#include "services/logging/log_categories.h"
#include "services/tunnel/client_log.h"
#include "services/tunnel/connection_messages.h"
#include "services/tunnel/kill_switch_firewall.h"
#include "services/tunnel/tunnel_client.h"
#include "services/tunnel/tunnel_peer.h"
#include "services/tunnel/warp_status.h"

#include <QCoro/QCoroTimer>
#include <QJsonObject>

namespace tavrine {

namespace {

const QStringList kWarpDisconnectArguments{QStringLiteral("--accept-tos"), QStringLiteral("disconnect")};
const QStringList kWarpStatusArguments{QStringLiteral("--accept-tos"), QStringLiteral("status")};

// What the controller keeps with the client's record, so a later start can carry on.
const QString kNoteConnectedAt = QStringLiteral("connectedAt");
const QString kNoteLocation = QStringLiteral("location");
const QString kNoteInterface = QStringLiteral("interface");
const QString kNoteBaselineSent = QStringLiteral("baselineSent");
const QString kNoteBaselineReceived = QStringLiteral("baselineReceived");

} // namespace

ConnectionController::ConnectionController(TunnelClient *client, Settings *settings, KillSwitchFirewall *firewall,
                                           ConnectionTiming timing, QObject *parent)
    : QObject(parent)
    , m_timing(timing)
    , m_client(client)
    , m_firewall(firewall)
    , m_settings(settings)
    , m_statistics(timing.statsInterval)
    , m_routing(settings)
{
    m_monitorTimer.setInterval(m_timing.killSwitchInterval);
    QObject::connect(&m_monitorTimer, &QTimer::timeout, this,
                     [this] { startDetached(checkTunnel(), lcTunnel, QStringLiteral("The kill switch's check")); });
    QObject::connect(&m_statistics, &TrafficStatistics::changed, this, &ConnectionController::statsChanged);
    if (m_firewall) {
        QObject::connect(m_firewall, &KillSwitchFirewall::blockingChanged, this, [this] {
            // Kept while our block stands, so that a start after the machine went down (which
            // took the rules with it) puts the block up again before anyone connects.
            m_settings->setBlockStood(blocking());
            updateMonitor();
            Q_EMIT blockingChanged();
        });
    }
    startDetached(refreshDnsServers(), lcTunnel, QStringLiteral("Reading the resolvers in use"));
}

ConnectionController::~ConnectionController()
{
    dispose();
}

KillSwitchFirewall *ConnectionController::firewall() const
{
    return m_firewall;
}

QString ConnectionController::clientLog() const
{
    if (!m_client)
        return {};
    const auto path = m_client->logPath();
    return path.isEmpty() ? QString() : ClientLog(path).newestOutput();
}

bool ConnectionController::blocking() const
{
    return m_firewall && m_firewall->blocking();
}

void ConnectionController::setError(std::optional<QString> message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorChanged();
}

void ConnectionController::clearError()
{
    setError(std::nullopt);
}

void ConnectionController::setLocation(const QString &location)
{
    if (location == m_location)
        return;
    m_location = location;
    Q_EMIT locationChanged();
}

// ---- requests ----

QCoro::Task<> ConnectionController::connect(QString location)
{
    // Not when a disconnect asked since is still on its way: the last ask wins.
    const bool wantedAlready = m_goal == Goal::up
                               && (m_sequencing || m_state == VPNState::connecting || m_state == VPNState::connected);
    if (wantedAlready && location == m_location) {
        // Nothing to change; the caller still hears back only once the sequencer has settled.
        if (m_sequencing)
            co_await reachGoal();
        co_return;
    }
    co_await switchTo(location);
}

QCoro::Task<> ConnectionController::switchTo(QString location)
{
    const bool tunnelUnderWay = m_sequencing || m_state == VPNState::connected || m_state == VPNState::connecting
                                || m_state == VPNState::disconnecting;
    setLocation(location);
    m_goal = Goal::up;
    m_liftBlockWanted = false;
    ++m_requests;
    if (tunnelUnderWay) {
        // Whatever the tunnel is doing now, it ends up on this location.
        ++m_wantedTunnel;
        if (m_client)
            m_client->abortStart();
    }
    setError(std::nullopt);
    co_await reachGoal();
}

QCoro::Task<> ConnectionController::disconnect()
{
    // A block that outlived its tunnel (a failed restart, an earlier run) is lifted by the sequencer.
    if (!m_sequencing && !blocking()) {
        if (m_state == VPNState::disconnected)
            co_return;
        if (m_state == VPNState::error && !ownTunnelHeld()) {
            setError(std::nullopt);
            enter(VPNState::disconnected);
            co_return;
        }
    }
    m_goal = Goal::down;
    m_liftBlockWanted = true; // the one request, with the switch, that lifts a block
    ++m_requests;
    m_lost = false;
    if (m_client)
        m_client->abortStart();
    co_await reachGoal();
}

bool ConnectionController::killSwitch() const
{
    return m_settings->killSwitch();
}

void ConnectionController::setKillSwitch(bool value)
{
    if (value != m_settings->killSwitch()) {
        m_settings->setKillSwitch(value);
        Q_EMIT killSwitchChanged();
    }
    // Turned off, the tunnel is no longer watched (a loss goes unnoticed until someone acts);
    // turned on while connected, it is watched again.
    m_tunnelWatched = value && m_state == VPNState::connected;
    updateMonitor();
    // The block follows through the sequencer, which alone changes it: turning the switch off
    // and on again quickly ends as the last turn says.
    ++m_requests;
    startDetached(reachGoal(), lcTunnel, QStringLiteral("Applying the kill switch"));
}

// ---- the sequencer ----

QCoro::Task<> ConnectionController::reachGoal()
{
    QPointer self(this);
    if (m_sequencing) {
        // Not QCoro's signal awaiter: it resumes through a queued call, and a second
        // `settled` before that call runs would reach an awaiter that is gone.
        NextEmission done(this, &ConnectionController::settled);
        co_await done;
        co_return;
    }
    m_sequencing = true;
    Q_EMIT busyChanged();
    // Whatever arrives while it works (a request, the kill switch turned, the block found
    // broken) makes it go round once more, so the tunnel and the block end as the last ask says.
    quint64 handled = 0;
    do {
        handled = m_requests;
        co_await sequence();
        if (!self)
            co_return;
        co_await settleBlock();
        if (!self)
            co_return;
    } while (handled != m_requests && !m_disposed);
    m_sequencing = false;
    Q_EMIT busyChanged();
    Q_EMIT settled();
}

bool ConnectionController::ownTunnelHeld() const
{
    return m_clientActive || (m_client && (m_client->holdsClient() || m_client->isStarting()));
}

QCoro::Task<> ConnectionController::sequence()
{
    QPointer self(this);
    if (auto earlier = std::exchange(m_earlierBlock, EarlierBlock::none); earlier != EarlierBlock::none) {
        if (earlier == EarlierBlock::withStartingTunnel) {
            earlier = co_await takeOverStartingTunnel();
            if (!self)
                co_return;
        }
        co_await settleEarlierBlock(earlier);
        if (!self)
            co_return;
    }
    while (self && !m_disposed) {
        if (m_goal == Goal::down) {
            const bool ours = ownTunnelHeld();
            // A tunnel that is up but not ours can only be the WARP service's own.
            if (!ours && m_state != VPNState::connected) {
                if (blocking() && m_liftBlockWanted) {
                    co_await liftBlock();
                    if (!self)
                        co_return;
                    if (!blocking())
                        continue; // a request may have arrived meanwhile
                }
                if (m_state != VPNState::disconnected && m_state != VPNState::error)
                    enter(VPNState::disconnected);
                co_return;
            }
            enter(VPNState::disconnecting);
            try {
                // Kept out of a conditional expression: g++ 12 frees a co_await operand chosen by ?: too early.
                if (ours)
                    co_await disconnectDesktop();
                else
                    co_await disconnectThroughWarpCli();
            } catch (const UserFacingError &error) {
                if (!self)
                    co_return;
                m_goal = Goal::down;
                enter(VPNState::error, error.displayText());
                co_return;
            }
            if (!self)
                co_return;
            if (m_goal == Goal::down) {
                co_await restoreDns();
                if (self && m_liftBlockWanted)
                    co_await liftBlock();
                if (!self)
                    co_return;
            }
            enter(VPNState::disconnected);
            continue; // a request may have arrived meanwhile
        }

        // The tunnel is wanted.
        if (m_lost) {
            tunnelFoundLost();
            if (m_goal == Goal::down)
                co_return;
            if (m_shortLivedRestarts > 0) {
                // It died soon after the last restart: wait longer before each new try.
                enter(VPNState::connecting);
                co_await QCoro::sleepFor(m_timing.killSwitchInterval * m_shortLivedRestarts);
                if (!self)
                    co_return;
                if (!m_lost)
                    continue; // someone took over meanwhile
            }
        } else if (m_state == VPNState::connected && m_runningTunnel == m_wantedTunnel) {
            co_return; // there
        } else if (ownTunnelHeld() || m_state == VPNState::connected) {
            // Up for an earlier request (another location): down first, then a pause, then up again.
            enter(VPNState::disconnecting);
            try {
                co_await disconnectDesktop();
            } catch (const UserFacingError &) {
            }
            if (!self)
                co_return;
            enter(VPNState::disconnected);
            co_await QCoro::sleepFor(m_timing.switchPause);
            continue;
        }

        const bool restart = std::exchange(m_lost, false);
        const auto request = m_wantedTunnel;
        // A block already standing protects traffic that was in the tunnel (a switch, a retry
        // after a lost tunnel, a block kept at start for a tunnel coming back): a failure keeps it.
        const bool blockStood = blocking();
        enter(VPNState::connecting);
        std::optional<QString> failure;
        try {
            co_await connectDesktop();
        } catch (const StartAborted &) {
            continue; // called off: the goal says what comes next
        } catch (const UserFacingError &error) {
            failure = error.displayText();
        }
        if (!self)
            co_return;
        if (failure) {
            m_goal = Goal::down;
            if (restart) {
                giveUpLostTunnel();
            } else {
                // From a fully disconnected state nothing was protected before: the block this
                // connect put up goes with it. Otherwise it stays until a deliberate disconnect.
                if (!blockStood)
                    co_await liftBlock();
                if (!self)
                    co_return;
                enter(VPNState::error, failure);
            }
            co_return;
        }
        if (m_goal == Goal::down || request != m_wantedTunnel)
            continue; // a newer request came in while it came up
        m_runningTunnel = request;
        m_upAfterRestart = restart;
        enter(VPNState::connected);
        if (restart)
            Q_EMIT tunnelLost(TunnelLoss::restarted);
    }
}

void ConnectionController::enter(VPNState next, std::optional<QString> message)
{
    switch (next) {
    case VPNState::connected:
        m_statistics.start();
        m_upSince.start();
        m_tunnelWatched = true;
        keepTunnelNotes();
        break;
    case VPNState::connecting:
        m_statistics.pause(); // a restart freezes the figures until the tunnel is back
        break;
    case VPNState::disconnected:
        m_clientActive = false;
        m_statistics.reset();
        break;
    case VPNState::disconnecting:
    case VPNState::error:
        break;
    }
    if (message)
        setError(message);
    const bool changed = next != m_state;
    m_state = next;
    updateMonitor();
    if (changed)
        Q_EMIT stateChanged();
}

void ConnectionController::keepTunnelNotes()
{
    if (!m_client || !m_statistics.connectedAt())
        return;
    QJsonObject notes{{kNoteConnectedAt, m_statistics.connectedAt()->toUTC().toString(Qt::ISODateWithMs)},
                      {kNoteLocation, m_location}};
    const auto &counter = m_statistics.counter();
    if (const auto &name = counter.tunnelInterface()) {
        notes.insert(kNoteInterface, *name);
        notes.insert(kNoteBaselineSent, QString::number(counter.baseline().sent));
        notes.insert(kNoteBaselineReceived, QString::number(counter.baseline().received));
    }
    m_client->setClientNotes(notes);
}

bool ConnectionController::adoptRunningTunnel()
{
    if (!m_client || m_state != VPNState::disconnected)
        return false;
    if (!m_client->adoptRunningClient()) {
        removeTunnelRoutes(); // left by a tunnel that ended while nothing watched
        m_earlierBlock = EarlierBlock::withoutTunnel;
        ++m_requests;
        startDetached(reachGoal(), lcTunnel, QStringLiteral("Looking for an earlier block"));
        return false;
    }
    // Not taken at its word: the client's own device is identified again, and the traffic is
    // routed into it and checked, before it counts as connected. (An earlier run that quit
    // while connecting left no notes, and may have routed nothing.)
    const auto notes = m_client->clientNotes();
    const auto client = m_client->clientProcess();
    setLocation(notes.value(kNoteLocation).toString());
    m_statistics.counter().resume(client ? client->pid : 0, notes.value(kNoteInterface).toString(),
                                  {notes.value(kNoteBaselineSent).toString().toLongLong(),
                                   notes.value(kNoteBaselineReceived).toString().toLongLong()});
    m_clientActive = true;
    if (notes.isEmpty() && !m_statistics.counter().tunnelInterface()) {
        // The earlier run quit while connecting, perhaps before its client had made its
        // device: taken for a client that routes itself, its traffic and names would go
        // outside the tunnel. It is connecting until the device is found.
        m_goal = Goal::up;
        m_earlierBlock = EarlierBlock::withStartingTunnel;
        enter(VPNState::connecting);
        ++m_requests;
        startDetached(reachGoal(), lcTunnel, QStringLiteral("Taking over a tunnel on its way up"));
        return true;
    }
    m_earlierBlock = takeOverTunnel(notes);
    ++m_requests;
    startDetached(reachGoal(), lcTunnel, QStringLiteral("Taking over the block"));
    return true;
}

ConnectionController::EarlierBlock ConnectionController::takeOverTunnel(const QJsonObject &notes)
{
    if (const auto failure = routeIntoTunnel(true)) {
        // Its traffic would not (all) go through it: our client is stopped and the user told,
        // and a block the earlier run left holds until a deliberate disconnect.
        qCWarning(lcTunnel).noquote() << "the tunnel of an earlier run could not be routed:" << *failure;
        m_goal = Goal::down;
        setError(failure);
        return EarlierBlock::keep;
    }
    m_goal = Goal::up;
    m_runningTunnel = m_wantedTunnel;
    enter(VPNState::connected);
    // The connection has been up since the earlier run made it.
    const auto since = QDateTime::fromString(notes.value(kNoteConnectedAt).toString(), Qt::ISODateWithMs);
    if (since.isValid()) {
        m_statistics.start(since);
        keepTunnelNotes();
    }
    qCInfo(lcTunnel) << "carrying on with the tunnel client of an earlier run";
    return EarlierBlock::withTunnel;
}

QCoro::Task<ConnectionController::EarlierBlock> ConnectionController::takeOverStartingTunnel()
{
    QPointer self(this);
    auto &counter = m_statistics.counter();
    for (int look = 0; look < m_timing.lateInterfaceLooks && !counter.tunnelInterface(); ++look) {
        co_await QCoro::sleepFor(m_timing.lateInterfaceInterval);
        if (!self)
            co_return EarlierBlock::none;
        counter.lookAgain();
    }
    co_return takeOverTunnel(QJsonObject()); // an unfinished start left no notes
}

// ---- the client ----

QCoro::Task<> ConnectionController::connectDesktop()
{
    if (!m_client || !m_client->findBinary())
        throw DriverException(connection_messages::clientMissing());
    QPointer self(this);
    if (blockWanted()) {
        // Nothing but the client's own packets to its peer leave from now on; the peers are
        // known once it is registered.
        co_await m_client->ensureRegistered();
        if (!self)
            throw StartAborted();
        const std::optional<QString> noTunnelYet;
        co_await blockOutsideTunnel(noTunnelYet);
        if (!self)
            throw StartAborted();
    }
    co_await m_client->connect();
    if (!self)
        throw StartAborted();
    m_clientActive = true;
    const auto client = m_client->clientProcess();
    auto &counter = m_statistics.counter();
    counter.attachAfterStart(client ? client->pid : 0);
    for (int look = 0; look < m_timing.lateInterfaceLooks && !counter.tunnelInterface() && counter.expectsNamedInterface();
         ++look) {
        co_await QCoro::sleepFor(m_timing.lateInterfaceInterval);
        if (!self)
            throw StartAborted();
        counter.lookAgain();
    }
    const auto failure = routeIntoTunnel(false);
    if (!failure) {
        if (blockWanted()) {
            const auto tunnelInterface = counter.tunnelInterface();
            co_await blockOutsideTunnel(tunnelInterface);
            if (!self)
                throw StartAborted();
        }
        co_await pointDnsIntoTunnel();
        if (!self)
            throw StartAborted();
        co_return;
    }
    // Connected would be a lie while traffic leaves outside the tunnel: the tunnel goes down
    // again, with whatever routes went in, and the connect fails.
    co_await disconnectDesktop();
    throw DriverException(*failure);
}

QCoro::Task<> ConnectionController::disconnectDesktop()
{
    QPointer self(this);
    if (m_client)
        co_await m_client->disconnect();
    if (!self)
        co_return;
    m_clientActive = false;
    removeTunnelRoutes();
}

std::optional<QString> ConnectionController::routeIntoTunnel(bool adopting)
{
    const auto &counter = m_statistics.counter();
    const auto &interfaceName = counter.tunnelInterface();
    if (!interfaceName && m_client && counter.expectsNamedInterface()) {
        // The client makes its adapter under a known name: without it nothing goes through it.
        return connection_messages::notRouted(QStringLiteral("the tunnel's network adapter did not appear"));
    }
    if (!interfaceName || !m_client) {
        // The client holds no tunnel device of its own: it runs in some other mode (a proxy).
        qCWarning(lcTunnel) << "the client holds no tunnel interface: traffic is left to the client's own routing";
        return std::nullopt;
    }
    const auto peers = tunnelPeerAddressesInFile(m_client->configPath());
    const auto routing =
        adopting ? m_routing.adoptTunnel(*interfaceName, peers) : m_routing.routeThroughTunnel(*interfaceName, peers);
    qCInfo(lcTunnel).noquote() << "tunnel" << *interfaceName << "- IPv4:" << familyRoutingText(routing.ipv4)
                               << "- IPv6:" << familyRoutingText(routing.ipv6) << "-" << routing.added.size()
                               << "routes added";
    if (routing.complete())
        return std::nullopt;
    if (routing.clash)
        return routing.error;
    return connection_messages::notRouted(routing.error);
}

void ConnectionController::removeTunnelRoutes()
{
    if (const auto failure = m_routing.removeRecorded(); !failure.isEmpty())
        qCWarning(lcTunnel) << "routes of the tunnel could not all be removed; the next start tries again:" << failure;
}

QCoro::Task<> ConnectionController::disconnectThroughWarpCli()
{
    QPointer self(this);
    const auto warpCli = platform::warpCliProgram();
    const auto stop = co_await platform::runCommand(warpCli, kWarpDisconnectArguments);
    if (!stop.started)
        throw ProcessStartException(stop.errorText);
    for (int poll = 0; poll < m_timing.warpPolls; ++poll) {
        co_await QCoro::sleepFor(m_timing.warpPollInterval);
        if (!self)
            co_return;
        const auto status = co_await platform::runCommand(warpCli, kWarpStatusArguments);
        if (!self)
            co_return;
        const auto word = parseWarpStatus(status.standardOutput);
        if (word != QLatin1String("connected") && word != QLatin1String("connecting"))
            break;
    }
}

bool ConnectionController::warpCliPresent() const
{
    const auto program = platform::warpCliProgram();
    return !program.isEmpty() && platform::findOnSearchPath(program).has_value();
}

// ---- the kill switch's block and the tunnel's DNS ----

bool ConnectionController::blockWanted() const
{
    return m_firewall && killSwitch();
}

void ConnectionController::tell(const QString &notice)
{
    qCInfo(lcTunnel).noquote() << notice;
    setError(notice); // shown once
}

QCoro::Task<> ConnectionController::blockOutsideTunnel(std::optional<QString> tunnelInterface)
{
    if (!m_firewall || !m_client)
        co_return;
    QPointer self(this);
    QStringList peers;
    for (const auto &peer : tunnelPeerAddressesInFile(m_client->configPath()))
        peers.append(peer.toString());
    // Arguments kept out of the co_await expression: g++ 12 mishandles temporaries there.
    const auto executable = m_client->findBinary().value_or(QString());
    const bool repairing = m_firewall->needsRepair();
    const auto failure = co_await m_firewall->block(tunnelInterface, peers, executable);
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        // Said at once: nothing may claim a block that is not in place.
        tell(m_firewall->canBlock() ? connection_messages::notBlocking(failure) : failure);
        co_return;
    }
    if (repairing && m_firewall->takeRepairNotice())
        tell(connection_messages::blockRestored());
    else if (const auto limits = m_firewall->takeLimitsNotice(); !limits.isEmpty())
        tell(limits);
}

QCoro::Task<> ConnectionController::liftBlock()
{
    if (!blocking())
        co_return;
    QPointer self(this);
    const auto failure = co_await m_firewall->lift();
    if (self && !failure.isEmpty())
        tell(connection_messages::blockNotLifted(failure));
}

QCoro::Task<> ConnectionController::settleBlock()
{
    if (!m_firewall)
        co_return;
    const bool tunnelUp = m_state == VPNState::connected && m_clientActive;
    if (!killSwitch() || (m_liftBlockWanted && !tunnelUp)) {
        co_await liftBlock();
        co_return;
    }
    if (tunnelUp) {
        const auto tunnelInterface = m_statistics.counter().tunnelInterface();
        if (!blocking() || m_firewall->needsRepair() || m_firewall->blockedTunnel() != tunnelInterface)
            co_await blockOutsideTunnel(tunnelInterface);
    } else if (blocking() && m_firewall->needsRepair()) {
        const std::optional<QString> noTunnel;
        co_await blockOutsideTunnel(noTunnel);
    }
}

QCoro::Task<> ConnectionController::settleEarlierBlock(EarlierBlock earlier)
{
    if (!m_firewall)
        co_return;
    QPointer self(this);
    if (earlier == EarlierBlock::withTunnel) {
        // The tunnel taken over gets its DNS again; the block the earlier run left for it is
        // asserted by settleBlock() with the interface found now.
        if (blockWanted())
            co_await m_firewall->findEarlierBlock();
        if (self)
            co_await pointDnsIntoTunnel();
        co_return;
    }
    const bool found = co_await m_firewall->findEarlierBlock();
    if (!self)
        co_return;
    // DNS an earlier run pointed at a tunnel that is gone comes back as it was.
    co_await restoreDns();
    if (!self)
        co_return;
    if (!found) {
        // The machine went down (or the firewall was reset) while a block stood: it stands
        // again, until someone connects or deliberately disconnects.
        if (killSwitch() && m_settings->blockStood()) {
            const std::optional<QString> noTunnel;
            co_await blockOutsideTunnel(noTunnel);
        }
        co_return;
    }
    // The earlier run died while blocking. A block is kept when the kill switch stays on: the
    // tunnel is on its way back (auto-connect, or the user's next connect), and until it is,
    // nothing leaves; a tunnel that could not be taken over keeps it too. With the switch off
    // it is lifted, and that is said.
    if (earlier == EarlierBlock::keep || killSwitch())
        co_return;
    const auto failure = co_await m_firewall->lift();
    if (!self)
        co_return;
    tell(failure.isEmpty() ? KillSwitchFirewall::earlierBlockLiftedNotice() : connection_messages::blockNotLifted(failure));
}

QCoro::Task<> ConnectionController::pointDnsIntoTunnel()
{
    const auto tunnelInterface = m_statistics.counter().tunnelInterface();
    if (!m_firewall || !tunnelInterface)
        co_return;
    QPointer self(this);
    const auto failure = co_await m_firewall->pointDnsAtTunnel(*tunnelInterface);
    if (!self)
        co_return;
    if (!failure.isEmpty())
        tell(connection_messages::dnsNotInTunnel(failure));
    co_await refreshDnsServers();
}

QCoro::Task<> ConnectionController::restoreDns()
{
    if (!m_firewall)
        co_return;
    QPointer self(this);
    const auto failure = co_await m_firewall->restoreDns();
    if (!self)
        co_return;
    if (!failure.isEmpty())
        qCWarning(lcTunnel).noquote() << "the resolver could not be put back:" << failure;
    co_await refreshDnsServers();
}

QCoro::Task<> ConnectionController::refreshDnsServers()
{
    QPointer self(this);
    const auto tunnelInterface =
        m_state == VPNState::connected ? m_statistics.counter().tunnelInterface() : std::optional<QString>();
    const auto servers = co_await platform::resolversInUse(tunnelInterface);
    if (!self || servers == m_dnsServers)
        co_return;
    m_dnsServers = servers;
    Q_EMIT dnsServersChanged();
}

// ---- the monitor ----

void ConnectionController::updateMonitor()
{
    // It watches a tunnel of ours from each connect, whatever the setting (it also notices a
    // loss with the switch off) until the switch is turned off, and a block while one stands.
    const bool watchTunnel = m_state == VPNState::connected && m_tunnelWatched && m_client && m_client->binaryExists();
    if (!m_disposed && (watchTunnel || blocking())) {
        if (!m_monitorTimer.isActive())
            m_monitorTimer.start();
        return;
    }
    if (m_state == VPNState::connected && m_tunnelWatched && !watchTunnel)
        qCDebug(lcTunnel, "usque.exe not found \u2014 kill switch disabled");
    m_monitorTimer.stop();
}

QCoro::Task<> ConnectionController::checkTunnel()
{
    if (m_sequencing)
        co_return; // a restart, a switch or a disconnect is under way
    QPointer self(this);
    // The block is checked, not remembered: one removed by another program (a flushed rule
    // set, a restarted firewall service) is put back at once.
    if (blocking()) {
        const bool intact = co_await m_firewall->checkIntact();
        if (!self)
            co_return;
        if (!intact && !m_sequencing) {
            qCWarning(lcTunnel) << "the kill switch's block is gone or changed; putting it back";
            ++m_requests;
            co_await reachGoal();
            co_return;
        }
    }
    if (m_state != VPNState::connected || !m_tunnelWatched || m_sequencing)
        co_return;
    bool tunnelThere = true;
    if (m_clientActive) {
        tunnelThere = m_client && m_client->isConnected();
    } else if (warpCliPresent()) {
        const auto status = co_await platform::runCommand(platform::warpCliProgram(), kWarpStatusArguments);
        if (!self || !status.started)
            co_return; // the next check tries again
        tunnelThere = parseWarpStatus(status.standardOutput) != QLatin1String("disconnected");
    }
    if (tunnelThere || m_sequencing || m_state != VPNState::connected)
        co_return;

    m_clientActive = false;
    // The routes into the tunnel went with its device; the peer's host routes are taken too. A
    // restart routes afresh.
    removeTunnelRoutes();
    if (!killSwitch()) {
        m_goal = Goal::down;
        enter(VPNState::disconnected);
        Q_EMIT tunnelLost(TunnelLoss::down);
        co_await restoreDns(); // the tunnel's resolver is out of reach without it
        co_return;
    }
    m_lost = true;
    ++m_requests;
    co_await reachGoal();
}

void ConnectionController::tunnelFoundLost()
{
    // A tunnel that keeps dying right after each restart is not restarted for ever: after a few
    // such restarts in a row the kill switch gives up and says so.
    const bool shortLived = m_upAfterRestart && m_upSince.isValid()
                            && m_upSince.elapsed() < m_timing.shortLivedTunnel.count();
    m_shortLivedRestarts = shortLived ? m_shortLivedRestarts + 1 : 0;
    if (m_shortLivedRestarts >= m_timing.shortLivedRestartLimit) {
        m_shortLivedRestarts = 0;
        m_lost = false;
        m_goal = Goal::down;
        giveUpLostTunnel();
    }
}

void ConnectionController::giveUpLostTunnel()
{
    // Nothing runs any more. The user is told whether the block holds: where the firewall could
    // not put one up, saying the kill switch is active would promise protection that is not there.
    if (blocking()) {
        enter(VPNState::disconnected, connection_messages::connectionLost());
        Q_EMIT tunnelLost(TunnelLoss::blocked);
    } else {
        enter(VPNState::disconnected, connection_messages::connectionLostUnblocked());
        Q_EMIT tunnelLost(TunnelLoss::unblocked);
    }
}

// ---- lifetime ----

void ConnectionController::dispose()
{
    m_disposed = true;
    m_statistics.pause();
    m_monitorTimer.stop();
}

} // namespace tavrine
