/*
 * Keeps the connection state machine and everything the views show about it. connect() and the
 * periodic checkTunnel() both bring the tunnel up through connectDesktop(), while disconnect()
 * goes through disconnectDesktop(), which stops either the client of UsqueService or warp-cli.
 * m_state and m_busy are the shared guards: they are set before a coroutine first waits, so calls
 * and timer ticks arriving meanwhile can tell that work is under way. Changes reach the views
 * through the single changed() signal. The kill switch here is a timer that looks for a lost
 * tunnel and tries to start it again.
 */
#include "services/vpn_service.h"

#include "platform/command_runner.h"
#include "platform/platform.h"
#include "services/account_service.h"
#include "services/api_records.h"
#include "services/api_service.h"
#include "services/preferences.h"
#include "services/server_catalogue.h"
#include "services/user_facing_error.h"
#include "services/usque_service.h"
#include "services/warp_status.h"

#include <QCoro/QCoroTimer>
#include <QDebug>

namespace tavrine {

namespace {

const QString kKillSwitchKey = QStringLiteral("killSwitch");
const QString kAutoConnectKey = QStringLiteral("autoConnect");
const QString kSelectedServerKey = QStringLiteral("selectedServer");
const QString kWarpCli = QStringLiteral("warp-cli");
const QStringList kWarpDisconnectArguments{QStringLiteral("--accept-tos"), QStringLiteral("disconnect")};
const QStringList kWarpStatusArguments{QStringLiteral("--accept-tos"), QStringLiteral("status")};

const QString kNotSignedInMessage = QStringLiteral("Create an account to connect.");
const QString kClientMissingMessage =
    QStringLiteral("usque.exe not found next to tavrine.exe \u2014 reinstall from the release zip");
const QString kConnectionLostMessage = QStringLiteral("Connection lost. Kill switch active.");

} // namespace

VPNService::VPNService(UsqueService *usque, QObject *parent, VpnTiming timing)
    : QObject(parent)
    , m_timing(timing)
    , m_usque(usque)
    , m_servers(builtInServers())
{
    // The first built-in location is the fallback; loadSettings() replaces it when a stored id is
    // found.
    if (!m_servers.isEmpty())
        m_selectedServer = m_servers.first();

    m_statsTimer.setInterval(m_timing.statsInterval);
    // Both timers share one interval but differ in effect: updateStats() returns early unless
    // connected, while this one notifies regardless, so time-based displays keep moving during a
    // restart.
    m_tickTimer.setInterval(m_timing.statsInterval);
    m_killSwitchTimer.setInterval(m_timing.killSwitchInterval);
    QObject::connect(&m_statsTimer, &QTimer::timeout, this, &VPNService::updateStats);
    QObject::connect(&m_tickTimer, &QTimer::timeout, this, &VPNService::notify);
    QObject::connect(&m_killSwitchTimer, &QTimer::timeout, this,
                     [this] { QCoro::connect(checkTunnel(), this, [] {}); });

    // Comes last because it looks the stored id up in m_servers, which must be filled by then.
    loadSettings();
}

VPNService::~VPNService()
{
    dispose();
}

// The account service is held by a QPointer, so a deleted service reads as signed out.
bool VPNService::isSignedIn() const
{
    return m_accountService && m_accountService->account().has_value();
}

void VPNService::loadSettings()
{
    // A stored value of the wrong type ends the load quietly: what was read stays.
    try {
        Preferences preferences;
        // The order of the reads decides what survives a type error: a bad autoConnect value keeps
        // the kill switch just read but leaves the selected server untouched. Absent keys give
        // kill switch on and auto-connect off.
        m_killSwitch = preferences.boolean(kKillSwitchKey).value_or(true);
        m_autoConnect = preferences.boolean(kAutoConnectKey).value_or(false);
        const auto stored = preferences.text(kSelectedServerKey).value_or(QString());
        if (!stored.isEmpty()) {
            // An id that is not in the current list leaves the earlier selection in place.
            // fetchServersFromBackend() looks the stored id up again once the fetched list is
            // there.
            if (auto server = serverById(stored))
                m_selectedServer = server;
        }
    } catch (const PreferenceTypeError &) {
        return;
    }
    notify();
}

// ---- connecting and disconnecting ----

QCoro::Task<> VPNService::connect()
{
    // The error state is let through, so a failed attempt can be repeated without calling
    // disconnect() first.
    if (m_state == VPNState::connecting || m_state == VPNState::connected || m_busy)
        co_return;
    if (!isSignedIn()) {
        m_state = VPNState::error;
        m_errorMessage = kNotSignedInMessage;
        notify();
        co_return;
    }
    m_state = VPNState::connecting;
    m_errorMessage.reset();
    // Set before notify(), because directly connected slots run inside it and may call connect()
    // again. It also keeps checkTunnel() from acting until this attempt is over.
    m_busy = true;
    notify();

    QPointer self(this);
    std::optional<QString> failure;
    try {
        co_await connectDesktop();
    } catch (const UserFacingError &error) {
        failure = error.displayText();
    }
    if (!self)
        co_return;
    if (failure) {
        m_state = VPNState::error;
        m_errorMessage = failure;
    } else {
        m_state = VPNState::connected;
        // updateStats() measures the duration from this moment; the zeroed figures keep the last
        // session's numbers from showing until the first tick.
        m_connectedAt = QDateTime::currentDateTime();
        m_stats = ConnectionStats::zero;
        startTimers();
        // Started whatever m_killSwitch says: with the switch off, checkTunnel() still notices a
        // lost tunnel and sets the state to disconnected.
        startKillSwitchMonitor();
    }
    m_busy = false;
    notify();
}

QCoro::Task<> VPNService::connectDesktop()
{
    // UsqueService::connect() makes the same check, but failing here gives the user the message
    // with the reinstall advice.
    if (!m_usque->findBinary())
        throw DriverException(kClientMissingMessage);
    // Has to run before the client starts. Its counterpart attachAfterStart() is reached only when
    // connect() has returned without an exception, so a failed start attaches nothing.
    m_traffic.noteInterfacesBeforeStart();
    QPointer self(this);
    co_await m_usque->connect();
    if (!self)
        co_return;
    m_usqueActive = true;
    m_traffic.attachAfterStart();
}

QCoro::Task<> VPNService::disconnect()
{
    if (m_state == VPNState::disconnecting || m_state == VPNState::disconnected)
        co_return;
    // Leaving the error state only clears the message and the state; no client is stopped on this
    // path.
    if (m_state == VPNState::error) {
        m_state = VPNState::disconnected;
        m_errorMessage.reset();
        notify();
        co_return;
    }
    // Set before the first wait: checkTunnel() acts only in the connected state, so it does not
    // mistake the deliberate stop for a lost tunnel and restart it.
    m_state = VPNState::disconnecting;
    notify();

    QPointer self(this);
    std::optional<QString> failure;
    try {
        co_await disconnectDesktop();
    } catch (const UserFacingError &error) {
        failure = error.displayText();
    }
    if (!self)
        co_return;
    if (failure) {
        m_state = VPNState::error;
        m_errorMessage = failure;
        notify();
        co_return;
    }
    stopTimers();
    stopKillSwitchMonitor();
    m_state = VPNState::disconnected;
    m_connectedAt.reset();
    m_stats = ConnectionStats::zero;
    m_traffic.reset();
    notify();
}

QCoro::Task<> VPNService::disconnectDesktop()
{
    QPointer self(this);
    // holdsClient() covers the grace period of a start, when the process already runs but
    // connectDesktop() has not yet set m_usqueActive.
    if (m_usqueActive || m_usque->holdsClient()) {
        co_await m_usque->disconnect();
        if (self)
            m_usqueActive = false;
        co_return;
    }
    const auto stop = co_await platform::runCommand(kWarpCli, kWarpDisconnectArguments);
    // Only a command that could not be started is an error. Its exit code is not looked at; the
    // polling below watches the outcome instead.
    if (!stop.started)
        throw ProcessStartException(stop.errorText);
    // With the default timing this waits at most 10 times 500 ms, so 5 seconds plus the time the
    // status commands take. Running out of polls is not an error, and any word other than the two
    // below ends the loop early.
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
    // Only the text goes; m_state stays as it is, so an error state lasts until connect() or
    // disconnect() changes it.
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
    // Milliseconds are scaled to microseconds: 2,500 ms since the start become 2,500,000.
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
    if (!signedIn) {
        // The task runs up to its first wait inside this call, so m_state has already left
        // connected or connecting when the lines below test it.
        if (m_state == VPNState::connected || m_state == VPNState::connecting)
            QCoro::connect(disconnect(), this, [] {});
        // Signing out re-arms auto-connect for the next sign-in.
        m_autoConnectTried = false;
    }
    // Tried on each account change until a fetch has delivered a list.
    if (!m_serversFetched)
        QCoro::connect(fetchServersFromBackend(), this, [] {});
    if (!m_selectedServer && !m_servers.isEmpty())
        m_selectedServer = m_servers.first();
    notify();

    if (m_autoConnectTried || !m_autoConnect)
        return;
    if (signedIn && m_state == VPNState::disconnected) {
        // Set before the delay, so further account changes during that second do not queue a
        // second attempt. While auto-connect is off the flag stays unset, and an account change
        // after it is turned on can still trigger the start.
        m_autoConnectTried = true;
        QCoro::connect(autoConnectAfterDelay(), this, [] {});
    }
}

QCoro::Task<> VPNService::autoConnectAfterDelay()
{
    QPointer self(this);
    co_await QCoro::sleepFor(m_timing.autoConnectDelay);
    if (!self)
        co_return;
    // Everything is tested again because the user may have connected, signed out or turned
    // auto-connect off during the delay.
    if (m_state == VPNState::disconnected && m_autoConnect && isSignedIn())
        co_await connect();
}

// ---- catalogue ----

std::optional<ServerConfig> VPNService::serverById(const QString &id) const
{
    // Returns a copy, which stays valid when a fetch replaces m_servers. If an id occurs twice,
    // the first entry wins.
    for (const auto &server : m_servers) {
        if (server.id == id)
            return server;
    }
    return std::nullopt;
}

QVariantList VPNService::serverList() const
{
    QVariantList list;
    list.reserve(m_servers.size());
    for (const auto &server : m_servers)
        list.append(QVariant::fromValue(server));
    return list;
}

QVariant VPNService::selectedServerValue() const
{
    // With nothing selected the variant is invalid, which QML sees as undefined.
    return m_selectedServer ? QVariant::fromValue(*m_selectedServer) : QVariant();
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
        // Both the token and the account id are needed for the account's own list; if either is
        // absent the public list is asked for.
        if (api->accessToken() && api->accountId())
            records = co_await api->getAvailableServers();
        else
            records = co_await api->getAllServersPublic();
        for (const auto &record : records)
            fetched.append(serverConfigFrom(record));
    } catch (...) {
        co_return; // a failed fetch is silent; the next account change tries again
    }
    // An empty answer is treated like a failed fetch: the present list stays and m_serversFetched
    // remains false, so a later account change asks again.
    if (!self || fetched.isEmpty())
        co_return;
    m_servers = fetched;
    m_serversFetched = true;
    const auto stored = Preferences().text(kSelectedServerKey).value_or(QString());
    // Nothing stored selects the first fetched entry. A stored id found in the new list selects
    // its fresh record. A stored id missing from it leaves m_selectedServer as it was, even though
    // the list no longer contains it.
    if (stored.isEmpty()) {
        m_selectedServer = m_servers.first();
    } else if (auto server = serverById(stored)) {
        m_selectedServer = server;
    }
    notify();
}

void VPNService::selectServer(const ServerConfig &server)
{
    m_selectedServer = server;
    saveSelectedServer();
    notify();
}

// The server is taken by value because the coroutine frame must own it across the waits; a
// reference could outlive the caller's object.
QCoro::Task<> VPNService::switchServer(ServerConfig server)
{
    m_selectedServer = server;
    saveSelectedServer();
    notify();
    QPointer self(this);
    if (m_state == VPNState::connected || m_state == VPNState::connecting) {
        // The monitor and timers stop first, so neither a tunnel check nor a statistics tick falls
        // into the switch.
        stopKillSwitchMonitor();
        stopTimers();
        co_await disconnect();
        if (!self)
            co_return;
        co_await QCoro::sleepFor(m_timing.switchPause);
        if (!self)
            co_return;
    }
    co_await connect();
}

void VPNService::selectServerById(const QString &id)
{
    if (auto server = serverById(id))
        selectServer(*server);
}

void VPNService::switchServerById(const QString &id)
{
    // An unknown id is ignored without a message, as in selectServerById().
    if (auto server = serverById(id))
        QCoro::connect(switchServer(*server), this, [] {});
}

void VPNService::saveSelectedServer()
{
    // Only the id is stored; the full record is looked up again from the list in use at load time.
    if (m_selectedServer)
        Preferences().setText(kSelectedServerKey, m_selectedServer->id);
}

// ---- settings and the kill switch ----

void VPNService::saveSetting(const QString &key, bool value)
{
    Preferences().setBoolean(key, value);
}

void VPNService::setKillSwitch(bool value)
{
    m_killSwitch = value;
    saveSetting(kKillSwitchKey, value);
    // Turning the switch on outside a connection only stores the value, since connect() starts the
    // monitor itself.
    if (!value)
        stopKillSwitchMonitor();
    else if (m_state == VPNState::connected)
        startKillSwitchMonitor();
    notify();
}

void VPNService::setAutoConnect(bool value)
{
    m_autoConnect = value;
    saveSetting(kAutoConnectKey, value);
    notify();
}

void VPNService::startKillSwitchMonitor()
{
    stopKillSwitchMonitor();
    // Without the client's executable a lost tunnel could not be started again, so no checks are
    // run. Otherwise the first check comes one full interval later, after 5 seconds by default.
    if (m_usque && m_usque->binaryExists()) {
        m_killSwitchTimer.start();
        return;
    }
    qDebug("usque.exe not found \u2014 kill switch disabled");
}

void VPNService::stopKillSwitchMonitor()
{
    m_killSwitchTimer.stop();
}

QCoro::Task<> VPNService::checkTunnel()
{
    if (m_state != VPNState::connected)
        co_return;
    bool tunnelThere = true;
    if (m_usqueActive) {
        // This also accepts a running process that merely has the client's name, so a loss is seen
        // only when none is left.
        tunnelThere = m_usque->isConnected();
    } else if (warpCliPresent()) {
        QPointer self(this);
        const auto status = co_await platform::runCommand(kWarpCli, kWarpStatusArguments);
        if (!self || !status.started)
            co_return; // the next check tries again
        // Only the word "disconnected" counts as a loss; "connecting" or an unexpected answer
        // leaves the tunnel alone.
        tunnelThere = parseWarpStatus(status.standardOutput) != QLatin1String("disconnected");
    }
    // The state is tested a second time because it may have changed while the status command ran,
    // for instance through disconnect().
    if (tunnelThere || m_busy || m_state != VPNState::connected)
        co_return;

    // With the switch off the loss is only recorded, without an error message. The monitor's timer
    // keeps ticking, but its checks return at once until the state is connected again.
    if (!m_killSwitch) {
        m_state = VPNState::disconnected;
        m_connectedAt.reset();
        m_stats = ConnectionStats::zero;
        stopTimers();
        notify();
        co_return;
    }

    // Marks the restart as under way: later timer ticks and calls to connect() return early, and
    // updateStats() leaves the figures alone.
    m_state = VPNState::connecting;
    notify();
    QPointer self(this);
    bool restarted = true;
    try {
        co_await connectDesktop();
    } catch (const UserFacingError &) {
        restarted = false;
    }
    if (!self)
        co_return;
    if (restarted) {
        m_state = VPNState::connected;
        // A restart counts as a new session, so the duration begins at zero again.
        m_connectedAt = QDateTime::currentDateTime();
        m_stats = ConnectionStats::zero;
    } else {
        // A failed restart ends as disconnected, not as error, though with a message. No further
        // attempt follows by itself, because checkTunnel() acts only when connected.
        m_state = VPNState::disconnected;
        m_errorMessage = kConnectionLostMessage;
        stopTimers();
    }
    notify();
}

// ---- lifetime ----

void VPNService::dispose()
{
    // May be called more than once, as the destructor calls it again. It stops only the timers;
    // coroutines already waiting notice the end of the object through their QPointer.
    stopTimers();
    stopKillSwitchMonitor();
}

void VPNService::connectTunnel()
{
    // The task is handed to QCoro::connect() because QML cannot await it; the outcome reaches the
    // views through changed(). The empty callback is tied to this object and is skipped if it no
    // longer exists.
    QCoro::connect(connect(), this, [] {});
}

void VPNService::disconnectTunnel()
{
    QCoro::connect(disconnect(), this, [] {});
}

} // namespace tavrine
