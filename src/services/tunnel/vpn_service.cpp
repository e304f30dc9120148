#include "services/tunnel/vpn_service.h"

#include "platform/command_runner.h"
#include "platform/platform.h"
#include "services/account/account_service.h"
#include "services/api/api_records.h"
#include "services/api/api_service.h"
#include "services/core/detached_task.h"
#include "services/tunnel/kill_switch_firewall.h"
#include "services/tunnel/tunnel_peer.h"
#include "services/logging/log_categories.h"
#include "services/core/next_emission.h"
#include "services/core/user_facing_error.h"
#include "services/tunnel/usque_service.h"
#include "services/tunnel/warp_status.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QJsonObject>

namespace tavrine {

namespace {

const QString kWarpCli = QStringLiteral("warp-cli");
const QStringList kWarpDisconnectArguments{QStringLiteral("--accept-tos"), QStringLiteral("disconnect")};
const QStringList kWarpStatusArguments{QStringLiteral("--accept-tos"), QStringLiteral("status")};

const QString kNotSignedInMessage = QStringLiteral("Create an account to connect.");
const QString kClientMissingMessage =
    QStringLiteral("usque.exe not found next to tavrine.exe \u2014 reinstall from the release zip");
const QString kConnectionLostMessage = QStringLiteral("Connection lost. Kill switch active.");
const QString kNotRoutedMessage = QStringLiteral("Traffic could not be routed through the tunnel: %1");
const QString kNotBlockingMessage = QStringLiteral("Traffic is not being blocked: %1");
const QString kBlockNotLiftedMessage = QStringLiteral("Traffic is still blocked: %1");
const QString kDnsNotInTunnelMessage = QStringLiteral("Names are not resolved through the tunnel: %1");
const QString kBlockRestoredMessage =
    QStringLiteral("Another program removed the kill switch's block; it has been put back.");

// What the controller keeps with the client's record, so a later start can carry on.
const QString kNoteConnectedAt = QStringLiteral("connectedAt");
const QString kNoteInterface = QStringLiteral("interface");
const QString kNoteBaselineSent = QStringLiteral("baselineSent");
const QString kNoteBaselineReceived = QStringLiteral("baselineReceived");

} // namespace

VPNService::VPNService(UsqueService *usque, QObject *parent, VpnTiming timing, KillSwitchFirewall *firewall)
    : QObject(parent)
    , m_timing(timing)
    , m_usque(usque)
    , m_firewall(firewall)
{
    m_statsTimer.setInterval(m_timing.statsInterval);
    m_tickTimer.setInterval(m_timing.statsInterval);
    m_killSwitchTimer.setInterval(m_timing.killSwitchInterval);
    QObject::connect(&m_statsTimer, &QTimer::timeout, this, &VPNService::updateStats);
    QObject::connect(&m_tickTimer, &QTimer::timeout, this, &VPNService::notify);
    QObject::connect(&m_killSwitchTimer, &QTimer::timeout, this,
                     [this] { startDetached(checkTunnel(), lcTunnel, QStringLiteral("The kill switch's check")); });
    if (m_firewall)
        QObject::connect(m_firewall, &KillSwitchFirewall::blockingChanged, this, &VPNService::updateMonitor);

    loadSettings();
    startDetached(refreshDnsServers(), lcTunnel, QStringLiteral("Reading the resolvers in use"));
}

VPNService::~VPNService()
{
    dispose();
}

bool VPNService::isSignedIn() const
{
    return m_accountService && m_accountService->account().has_value();
}

void VPNService::loadSettings()
{
    // A stored value of the wrong type ends the load quietly: what was read stays.
    try {
        if (!m_settings.load())
            return;
        m_catalogue.restoreStoredChoice();
    } catch (const PreferenceTypeError &) {
        return;
    }
    notify();
}

// ---- requests ----

QCoro::Task<> VPNService::connect()
{
    if (m_state == VPNState::connecting || m_state == VPNState::connected
        || (m_sequencing && m_goal == Goal::up))
        co_return;
    if (!isSignedIn()) {
        if (m_sequencing) {
            m_errorMessage = kNotSignedInMessage; // the tunnel is on its way down anyway
            notify();
            co_return;
        }
        enter(VPNState::error, kNotSignedInMessage);
        co_return;
    }
    m_goal = Goal::up;
    m_liftBlockWanted = false;
    ++m_requests;
    m_errorMessage.reset();
    notify();
    co_await reachGoal();
}

QCoro::Task<> VPNService::disconnect()
{
    // A block that outlived its tunnel (a failed restart, an earlier run) is lifted by the sequencer.
    if (!m_sequencing && !blockHeld()) {
        if (m_state == VPNState::disconnected)
            co_return;
        if (m_state == VPNState::error && !ownTunnelHeld()) {
            m_errorMessage.reset();
            enter(VPNState::disconnected);
            co_return;
        }
    }
    m_goal = Goal::down;
    m_liftBlockWanted = true; // the one request, with sign-out and the switch, that lifts a block
    ++m_requests;
    m_lost = false;
    if (m_usque)
        m_usque->abortStart();
    co_await reachGoal();
}

QCoro::Task<> VPNService::switchServer(ServerConfig server)
{
    selectServer(server);
    const bool tunnelWanted = m_sequencing || m_state == VPNState::connected || m_state == VPNState::connecting
                              || m_state == VPNState::disconnecting;
    if (!tunnelWanted || !isSignedIn()) {
        co_await connect();
        co_return;
    }
    // Whatever the tunnel is doing now, it ends up on the new location.
    m_goal = Goal::up;
    ++m_wantedTunnel;
    ++m_requests;
    m_errorMessage.reset();
    if (m_usque)
        m_usque->abortStart();
    co_await reachGoal();
}

// ---- the sequencer ----

QCoro::Task<> VPNService::reachGoal()
{
    QPointer self(this);
    if (m_sequencing) {
        // Not QCoro's signal awaiter: it resumes through a queued call, and a second
        // `settled` before that call runs would reach an awaiter that is gone.
        NextEmission done(this, &VPNService::settled);
        co_await done;
        co_return;
    }
    m_sequencing = true;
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
    notify();
    Q_EMIT settled();
}

bool VPNService::ownTunnelHeld() const
{
    return m_usqueActive || (m_usque && (m_usque->holdsClient() || m_usque->isStarting()));
}

QCoro::Task<> VPNService::sequence()
{
    QPointer self(this);
    if (const auto earlier = std::exchange(m_earlierBlock, EarlierBlock::none); earlier != EarlierBlock::none) {
        co_await settleEarlierBlock(earlier);
        if (!self)
            co_return;
    }
    while (self && !m_disposed) {
        if (m_goal == Goal::down) {
            const bool ours = ownTunnelHeld();
            // A tunnel that is up but not ours can only be the WARP service's own.
            if (!ours && m_state != VPNState::connected) {
                if (blockHeld() && m_liftBlockWanted) {
                    co_await liftBlock();
                    if (!self)
                        co_return;
                    if (!blockHeld())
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

        // The tunnel is wanted. (One that is up as wanted stays: a tunnel taken over at start
        // is there before the account is known; a sign-out takes it down by itself.)
        const bool there = m_state == VPNState::connected && m_runningTunnel == m_wantedTunnel && !m_lost;
        if (!there && !isSignedIn()) {
            m_goal = Goal::down;
            if (ownTunnelHeld())
                continue;
            enter(VPNState::error, kNotSignedInMessage);
            co_return;
        }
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
                    continue; // the user took over meanwhile
            }
        } else if (m_state == VPNState::connected && m_runningTunnel == m_wantedTunnel) {
            co_return; // there
        } else if (ownTunnelHeld() || m_state == VPNState::connected) {
            // Up for an earlier request (a switch): down first, then a pause, then up again.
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
        // after a lost tunnel, a block kept at start for auto-connect): a failure keeps it.
        const bool blockStood = blockHeld();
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
                // Nothing runs any more, and the user is told the block holds.
                enter(VPNState::disconnected, kConnectionLostMessage);
                Q_EMIT tunnelLost(TunnelLoss::blocked);
            } else {
                // From a fully disconnected state nothing was protected before: the block this
                // connect put up goes with it. Otherwise it stays until a deliberate Disconnect.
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

void VPNService::enter(VPNState next, std::optional<QString> message)
{
    switch (next) {
    case VPNState::connected:
        m_connectedAt = QDateTime::currentDateTime();
        m_stats = ConnectionStats::zero;
        m_upSince.start();
        m_tunnelWatched = true;
        startTimers();
        keepTunnelNotes();
        break;
    case VPNState::disconnected:
        stopTimers();
        m_usqueActive = false;
        m_connectedAt.reset();
        m_stats = ConnectionStats::zero;
        m_traffic.reset();
        break;
    case VPNState::connecting:
    case VPNState::disconnecting:
    case VPNState::error:
        break;
    }
    if (message)
        m_errorMessage = message;
    m_state = next;
    updateMonitor();
    notify();
}

void VPNService::keepTunnelNotes()
{
    if (!m_usque)
        return;
    QJsonObject notes{{kNoteConnectedAt, m_connectedAt->toUTC().toString(Qt::ISODateWithMs)}};
    if (const auto &name = m_traffic.tunnelInterface()) {
        notes.insert(kNoteInterface, *name);
        notes.insert(kNoteBaselineSent, QString::number(m_traffic.baseline().sent));
        notes.insert(kNoteBaselineReceived, QString::number(m_traffic.baseline().received));
    }
    m_usque->setClientNotes(notes);
}

bool VPNService::adoptRunningTunnel()
{
    if (!m_usque || m_state != VPNState::disconnected)
        return false;
    if (!m_usque->adoptRunningClient()) {
        removeTunnelRoutes(); // left by a tunnel that ended while no window watched
        m_earlierBlock = EarlierBlock::withoutTunnel;
        ++m_requests;
        startDetached(reachGoal(), lcTunnel, QStringLiteral("Looking for an earlier block"));
        return false;
    }
    // Not taken at its word: the client's own device is identified again, and the traffic is
    // routed into it and checked, before it counts as connected. (An earlier run that quit
    // while connecting left no notes, and may have routed nothing.)
    const auto notes = m_usque->clientNotes();
    const auto client = m_usque->clientProcess();
    m_traffic.resume(client ? client->pid : 0, notes.value(kNoteInterface).toString(),
                     {notes.value(kNoteBaselineSent).toString().toLongLong(),
                      notes.value(kNoteBaselineReceived).toString().toLongLong()});
    m_usqueActive = true;
    if (const auto failure = routeIntoTunnel(true)) {
        // Its traffic would not (all) go through it: our client is stopped and the user told,
        // and a block the earlier run left holds until a deliberate Disconnect.
        qCWarning(lcTunnel).noquote() << "the tunnel of an earlier run could not be routed:" << *failure;
        m_goal = Goal::down;
        m_errorMessage = failure;
        m_earlierBlock = EarlierBlock::keep;
        ++m_requests;
        startDetached(reachGoal(), lcTunnel, QStringLiteral("Taking down a tunnel that could not be routed"));
        return true;
    }
    m_earlierBlock = EarlierBlock::withTunnel;
    m_goal = Goal::up;
    m_runningTunnel = m_wantedTunnel;
    enter(VPNState::connected);
    // The connection has been up since the earlier run made it.
    const auto since = QDateTime::fromString(notes.value(kNoteConnectedAt).toString(), Qt::ISODateWithMs);
    if (since.isValid() && since <= QDateTime::currentDateTime()) {
        m_connectedAt = since.toLocalTime();
        keepTunnelNotes();
    }
    qCInfo(lcTunnel) << "carrying on with the tunnel client of an earlier run";
    ++m_requests;
    startDetached(reachGoal(), lcTunnel, QStringLiteral("Taking over the block"));
    return true;
}

// ---- the client ----

QCoro::Task<> VPNService::connectDesktop()
{
    if (!m_usque || !m_usque->findBinary())
        throw DriverException(kClientMissingMessage);
    QPointer self(this);
    if (blockWanted()) {
        // Nothing but the client's own packets to its peer leave from now on; the peers are
        // known once it is registered.
        co_await m_usque->ensureRegistered();
        if (!self)
            throw StartAborted();
        const std::optional<QString> noTunnelYet;
        co_await blockOutsideTunnel(noTunnelYet);
        if (!self)
            throw StartAborted();
    }
    co_await m_usque->connect();
    if (!self)
        throw StartAborted();
    m_usqueActive = true;
    const auto client = m_usque->clientProcess();
    m_traffic.attachAfterStart(client ? client->pid : 0);
    for (int look = 0; look < m_timing.lateInterfaceLooks && !m_traffic.tunnelInterface()
                       && m_traffic.expectsNamedInterface();
         ++look) {
        co_await QCoro::sleepFor(m_timing.lateInterfaceInterval);
        if (!self)
            throw StartAborted();
        m_traffic.lookAgain();
    }
    const auto failure = routeIntoTunnel(false);
    if (!failure) {
        if (blockWanted()) {
            const auto tunnelInterface = m_traffic.tunnelInterface();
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

QCoro::Task<> VPNService::disconnectDesktop()
{
    QPointer self(this);
    if (m_usque)
        co_await m_usque->disconnect();
    if (!self)
        co_return;
    m_usqueActive = false;
    removeTunnelRoutes();
}

std::optional<QString> VPNService::routeIntoTunnel(bool adopting)
{
    const auto &interfaceName = m_traffic.tunnelInterface();
    if (!interfaceName && m_usque && m_traffic.expectsNamedInterface()) {
        // The client makes its adapter under a known name: without it nothing goes through it.
        return kNotRoutedMessage.arg(QStringLiteral("the tunnel's network adapter did not appear"));
    }
    if (!interfaceName || !m_usque) {
        // The client holds no tunnel device of its own: it runs in some other mode (a proxy).
        qCWarning(lcTunnel) << "the client holds no tunnel interface: traffic is left to the client's own routing";
        return std::nullopt;
    }
    const auto peers = tunnelPeerAddressesInFile(m_usque->configPath());
    const auto routing =
        adopting ? m_routing.adoptTunnel(*interfaceName, peers) : m_routing.routeThroughTunnel(*interfaceName, peers);
    qCInfo(lcTunnel).noquote() << "tunnel" << *interfaceName << "- IPv4:" << familyRoutingText(routing.ipv4)
                               << "- IPv6:" << familyRoutingText(routing.ipv6) << "-" << routing.added.size()
                               << "routes added";
    if (routing.complete())
        return std::nullopt;
    if (routing.clash)
        return routing.error;
    return kNotRoutedMessage.arg(routing.error);
}

bool VPNService::blockWanted() const
{
    return m_firewall && killSwitch();
}

bool VPNService::blockHeld() const
{
    return m_firewall && m_firewall->blocking();
}

void VPNService::tell(const QString &notice)
{
    qCInfo(lcTunnel).noquote() << notice;
    m_errorMessage = notice; // the window shows it once
    notify();
}

QCoro::Task<> VPNService::blockOutsideTunnel(std::optional<QString> tunnelInterface)
{
    if (!m_firewall || !m_usque)
        co_return;
    QPointer self(this);
    QStringList peers;
    for (const auto &peer : tunnelPeerAddressesInFile(m_usque->configPath()))
        peers.append(peer.toString());
    // Arguments kept out of the co_await expression: g++ 12 mishandles temporaries there.
    const auto executable = m_usque->findBinary().value_or(QString());
    const bool repairing = m_firewall->needsRepair();
    const auto failure = co_await m_firewall->block(tunnelInterface, peers, executable);
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        // Said at once: nothing may claim a block that is not in place.
        tell(m_firewall->canBlock() ? kNotBlockingMessage.arg(failure) : failure);
        co_return;
    }
    if (repairing && m_firewall->takeRepairNotice())
        tell(kBlockRestoredMessage);
    else if (const auto limits = m_firewall->takeLimitsNotice(); !limits.isEmpty())
        tell(limits);
}

QCoro::Task<> VPNService::liftBlock()
{
    if (!blockHeld())
        co_return;
    QPointer self(this);
    const auto failure = co_await m_firewall->lift();
    if (self && !failure.isEmpty())
        tell(kBlockNotLiftedMessage.arg(failure));
}

QCoro::Task<> VPNService::settleBlock()
{
    if (!m_firewall)
        co_return;
    const bool tunnelUp = m_state == VPNState::connected && m_usqueActive;
    if (!killSwitch() || (m_liftBlockWanted && !tunnelUp)) {
        co_await liftBlock();
        co_return;
    }
    if (tunnelUp) {
        const auto tunnelInterface = m_traffic.tunnelInterface();
        if (!blockHeld() || m_firewall->needsRepair() || m_firewall->blockedTunnel() != tunnelInterface)
            co_await blockOutsideTunnel(tunnelInterface);
    } else if (blockHeld() && m_firewall->needsRepair()) {
        const std::optional<QString> noTunnel;
        co_await blockOutsideTunnel(noTunnel);
    }
}

QCoro::Task<> VPNService::pointDnsIntoTunnel()
{
    const auto tunnelInterface = m_traffic.tunnelInterface();
    if (!m_firewall || !tunnelInterface)
        co_return;
    QPointer self(this);
    const auto failure = co_await m_firewall->pointDnsAtTunnel(*tunnelInterface);
    if (!self)
        co_return;
    if (!failure.isEmpty())
        tell(kDnsNotInTunnelMessage.arg(failure));
    co_await refreshDnsServers();
}

QCoro::Task<> VPNService::restoreDns()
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

QCoro::Task<> VPNService::refreshDnsServers()
{
    QPointer self(this);
    const auto tunnelInterface =
        m_state == VPNState::connected ? m_traffic.tunnelInterface() : std::optional<QString>();
    const auto servers = co_await platform::resolversInUse(tunnelInterface);
    if (!self || servers == m_dnsServers)
        co_return;
    m_dnsServers = servers;
    notify();
}

QCoro::Task<> VPNService::settleEarlierBlock(EarlierBlock earlier)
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
    if (!self || !found)
        co_return;
    // The earlier run died while blocking: with auto-connect the tunnel is on its way back,
    // and the block holds until it is; a tunnel that could not be taken over keeps it too.
    if (earlier == EarlierBlock::keep || (killSwitch() && autoConnect()))
        co_return;
    const auto failure = co_await m_firewall->lift();
    if (!self)
        co_return;
    tell(failure.isEmpty() ? KillSwitchFirewall::earlierBlockLiftedNotice() : kBlockNotLiftedMessage.arg(failure));
}

void VPNService::removeTunnelRoutes()
{
    if (const auto failure = m_routing.removeRecorded(); !failure.isEmpty())
        qCWarning(lcTunnel) << "routes of the tunnel could not all be removed; the next start tries again:" << failure;
}

QCoro::Task<> VPNService::disconnectThroughWarpCli()
{
    QPointer self(this);
    const auto stop = co_await platform::runCommand(kWarpCli, kWarpDisconnectArguments);
    if (!stop.started)
        throw ProcessStartException(stop.errorText);
    for (int poll = 0; poll < m_timing.warpPolls; ++poll) {
        co_await QCoro::sleepFor(m_timing.warpPollInterval);
        if (!self)
            co_return;
        const auto status = co_await platform::runCommand(kWarpCli, kWarpStatusArguments);
        if (!self)
            co_return;
        const auto word = parseWarpStatus(status.standardOutput);
        if (word != QLatin1String("connected") && word != QLatin1String("connecting"))
            break;
    }
}

bool VPNService::warpCliPresent() const
{
    return platform::findOnSearchPath(kWarpCli).has_value();
}

void VPNService::clearError()
{
    m_errorMessage.reset();
    notify();
}

// ---- statistics ----

void VPNService::startTimers()
{
    m_statsTimer.start();
    m_tickTimer.start();
}

void VPNService::stopTimers()
{
    m_statsTimer.stop();
    m_tickTimer.stop();
}

void VPNService::updateStats()
{
    if (m_state != VPNState::connected)
        return; // a kill-switch restart in progress freezes the counters
    const auto bytes = m_traffic.read();
    const auto duration = m_connectedAt
                              ? std::chrono::microseconds(m_connectedAt->msecsTo(QDateTime::currentDateTime()) * 1000)
                              : std::chrono::microseconds(0);
    m_stats = ConnectionStats{bytes.sent, bytes.received, duration};
    notify();
}

// ---- account binding ----

void VPNService::updateAccount(AccountService *accountService)
{
    m_accountService = accountService;
    const auto signedIn = isSignedIn();
    // Until the account service has restored its state, "no account" only means "not known yet".
    const bool accountGone = !signedIn && accountService && accountService->isInitialized();
    if (accountGone) {
        if (m_state == VPNState::connected || m_state == VPNState::connecting || m_goal == Goal::up || blockHeld())
            startDetached(disconnect(), lcTunnel, QStringLiteral("Taking the tunnel down after sign-out"));
        m_autoConnectTried = false;
    } else if (!signedIn) {
        m_autoConnectTried = false;
    }
    if (!m_catalogue.fetched())
        startDetached(fetchServersFromBackend(), lcTunnel, QStringLiteral("The catalogue fetch"));
    m_catalogue.selectFirstIfNone();
    notify();

    if (m_autoConnectTried || !autoConnect())
        return;
    if (signedIn && m_state == VPNState::disconnected && !m_sequencing) {
        m_autoConnectTried = true;
        startDetached(autoConnectAfterDelay(), lcTunnel, QStringLiteral("Auto-connect"));
    }
}

QCoro::Task<> VPNService::autoConnectAfterDelay()
{
    QPointer self(this);
    co_await QCoro::sleepFor(m_timing.autoConnectDelay);
    if (!self)
        co_return;
    if (m_state == VPNState::disconnected && autoConnect() && isSignedIn())
        co_await connect();
}

// ---- catalogue ----

QVariantList VPNService::serverList() const
{
    QVariantList list;
    list.reserve(servers().size());
    for (const auto &server : servers())
        list.append(QVariant::fromValue(server));
    return list;
}

QVariant VPNService::selectedServerValue() const
{
    return selectedServer() ? QVariant::fromValue(*selectedServer()) : QVariant();
}

QCoro::Task<> VPNService::fetchServersFromBackend()
{
    if (!m_accountService)
        co_return;
    QPointer self(this);
    auto *api = m_accountService->api();
    QList<ServerConfig> fetched;
    try {
        // Kept out of a conditional expression: g++ 12 frees a co_await result chosen by ?: too early.
        QList<ServerData> records;
        if (api->accessToken() && api->accountId())
            records = co_await api->getAvailableServers();
        else
            records = co_await api->getAllServersPublic();
        for (const auto &record : records)
            fetched.append(serverConfigFrom(record));
    } catch (const std::exception &error) {
        qCDebug(lcTunnel) << "the catalogue fetch failed; the next account change tries again:" << error.what();
        co_return;
    }
    if (!self || fetched.isEmpty())
        co_return;
    m_catalogue.replaceWithFetched(std::move(fetched));
    notify();
}

void VPNService::selectServer(const ServerConfig &server)
{
    m_catalogue.select(server);
    notify();
}

void VPNService::selectServerById(const QString &id)
{
    if (auto server = m_catalogue.byId(id))
        selectServer(*server);
}

void VPNService::switchServerById(const QString &id)
{
    if (auto server = m_catalogue.byId(id))
        startDetached(switchServer(*server), lcTunnel, QStringLiteral("The location switch"));
}

// ---- settings and the kill switch ----

void VPNService::setKillSwitch(bool value)
{
    m_settings.setKillSwitch(value);
    // Turned off, the tunnel is no longer watched (a loss goes unnoticed until the user acts);
    // turned on while connected, it is watched again.
    m_tunnelWatched = value && m_state == VPNState::connected;
    updateMonitor();
    notify();
    // The block follows through the sequencer, which alone changes it: turning the switch off
    // and on again quickly ends as the last turn says.
    ++m_requests;
    startDetached(reachGoal(), lcTunnel, QStringLiteral("Applying the kill switch"));
}

void VPNService::setAutoConnect(bool value)
{
    m_settings.setAutoConnect(value);
    notify();
}

void VPNService::updateMonitor()
{
    // It watches a tunnel of ours from each connect, whatever the setting (it also notices a
    // loss with the switch off) until the switch is turned off, and a block while one stands.
    const bool watchTunnel = m_state == VPNState::connected && m_tunnelWatched && m_usque && m_usque->binaryExists();
    if (!m_disposed && (watchTunnel || blockHeld())) {
        if (!m_killSwitchTimer.isActive())
            m_killSwitchTimer.start();
        return;
    }
    if (m_state == VPNState::connected && !watchTunnel)
        qCDebug(lcTunnel, "usque.exe not found \u2014 kill switch disabled");
    m_killSwitchTimer.stop();
}

QCoro::Task<> VPNService::checkTunnel()
{
    if (m_sequencing)
        co_return; // a restart, a switch or a disconnect is under way
    QPointer self(this);
    // The block is checked, not remembered: one removed by another program (a flushed rule
    // set, a restarted firewall service) is put back at once.
    if (blockHeld()) {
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
    if (m_usqueActive) {
        tunnelThere = m_usque && m_usque->isConnected();
    } else if (warpCliPresent()) {
        const auto status = co_await platform::runCommand(kWarpCli, kWarpStatusArguments);
        if (!self || !status.started)
            co_return; // the next check tries again
        tunnelThere = parseWarpStatus(status.standardOutput) != QLatin1String("disconnected");
    }
    if (tunnelThere || m_sequencing || m_state != VPNState::connected)
        co_return;

    m_usqueActive = false;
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

void VPNService::tunnelFoundLost()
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
        enter(VPNState::disconnected, kConnectionLostMessage);
        Q_EMIT tunnelLost(TunnelLoss::blocked);
    }
}

// ---- lifetime ----

void VPNService::dispose()
{
    m_disposed = true;
    stopTimers();
    m_killSwitchTimer.stop();
}

void VPNService::connectTunnel()
{
    startDetached(connect(), lcTunnel, QStringLiteral("Connecting"));
}

void VPNService::disconnectTunnel()
{
    startDetached(disconnect(), lcTunnel, QStringLiteral("Disconnecting"));
}

} // namespace tavrine
