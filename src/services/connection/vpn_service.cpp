/*
 * Joins the tunnel's controller, the location catalogue and the account into one view of the
 * connection. Controller signals are passed on as this side's own, and the getters ask the
 * controller on each call, with a fixed fallback once it is gone. Two things are kept on top: a
 * refusal, shown as the error state while the tunnel is idle, and a count of requests under way.
 * Connecting, disconnecting and switching raise the count, await the controller and end in
 * requestDone(). updateAccount() starts the catalogue fetch and auto-connect, so neither happens
 * before it is called.
 */
#include "services/connection/vpn_service.h"

#include "services/account/account_service.h"
#include "services/api/api_records.h"
#include "services/api/api_service.h"
#include "services/connection/tunnel_control.h"
#include "services/core/detached_task.h"
#include "services/core/settings.h"
#include "services/logging/log_categories.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>

namespace tavrine {

namespace {
const QString kNotSignedInMessage = QStringLiteral("Create an account to connect.");
} // namespace

VPNService::VPNService(TunnelControl *tunnel, Settings *settings, QObject *parent, VpnTiming timing)
    : QObject(parent)
    , m_timing(timing)
    , m_tunnel(tunnel)
    , m_settings(settings)
    , m_catalogue(settings)
{
    // QObject::connect is spelled out because this class's own connect() hides it.
    const auto follow = [this](auto signal, auto ours) { QObject::connect(m_tunnel, signal, this, ours); };
    follow(&TunnelControl::reachableChanged, &VPNService::stateChanged);
    // Reached or not, what can be blocked is the controller's to say.
    follow(&TunnelControl::reachableChanged, &VPNService::protectionChanged);
    follow(&TunnelControl::errorChanged, &VPNService::stateChanged);
    follow(&TunnelControl::busyChanged, &VPNService::stateChanged);
    follow(&TunnelControl::killSwitchChanged, &VPNService::killSwitchChanged);
    follow(&TunnelControl::blockingChanged, &VPNService::protectionChanged);
    follow(&TunnelControl::dnsServersChanged, &VPNService::protectionChanged);
    follow(&TunnelControl::statsChanged, &VPNService::statsChanged);
    // Not a plain pass-on: the refusal must go before listeners run, or errorMessage() would still
    // return its text while the tunnel is connecting.
    QObject::connect(m_tunnel, &TunnelControl::stateChanged, this, [this] {
        if (m_tunnel->state() != VPNState::disconnected && m_tunnel->state() != VPNState::error)
            forgetRefusal(); // the tunnel is doing something: the refusal is history
        Q_EMIT stateChanged();
    });
    QObject::connect(m_tunnel, &TunnelControl::tunnelLost, this, &VPNService::tunnelLost);
    QObject::connect(m_tunnel, &TunnelControl::settled, this, [this] {
        // Settled for someone else's request (the window's, the monitor's); this side's own
        // requests say so when their answer is in.
        if (m_requestsUnderWay == 0)
            Q_EMIT settled();
    });
    // Comparing the ids keeps the echo of this side's own connect from selecting the same location
    // again; an id the catalogue does not hold changes nothing.
    QObject::connect(m_tunnel, &TunnelControl::locationChanged, this, [this] {
        // The tunnel runs for a location chosen elsewhere (the command line, another window, an
        // earlier run): that is the selection now.
        if (auto server = m_catalogue.byId(m_tunnel->location()); server && server->id != selectedServerId())
            selectServer(*server);
    });
    QObject::connect(m_settings, &Settings::autoConnectChanged, this, &VPNService::autoConnectChanged);
    // A value of another type ends the load quietly: the built-in list and its first location stay.
    if (m_settings->connectionChoicesReadable()) {
        m_catalogue.restoreKeptList();
        m_catalogue.restoreStoredChoice();
    }
}

VPNService::~VPNService()
{
    dispose();
}

TunnelControl *VPNService::tunnel() const
{
    return m_tunnel;
}

bool VPNService::isSignedIn() const
{
    // This mode wins over a bound account service, which is then not asked.
    if (m_storedAccountOnly)
        return !m_settings->accountRecord().isEmpty();
    return m_accountService && m_accountService->account().has_value();
}

void VPNService::useStoredAccountOnly()
{
    m_storedAccountOnly = true;
}

// ---- what the tunnel's controller says ----

VPNState VPNService::state() const
{
    const auto tunnelState = m_tunnel ? m_tunnel->state() : VPNState::disconnected;
    // A refusal only shows through an idle tunnel: disconnected reads as error, while connected
    // still reads as connected.
    if (m_refused && (tunnelState == VPNState::disconnected || tunnelState == VPNState::error))
        return VPNState::error;
    return tunnelState;
}

std::optional<QString> VPNService::errorMessage() const
{
    if (m_refusalMessage)
        return m_refusalMessage;
    const auto text = m_tunnel ? m_tunnel->errorMessage() : QString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

bool VPNService::killSwitch() const
{
    return m_tunnel ? m_tunnel->killSwitch() : Settings::kKillSwitchDefault;
}

bool VPNService::autoConnect() const
{
    return m_settings->autoConnect();
}

QStringList VPNService::dnsServers() const
{
    return m_tunnel ? m_tunnel->dnsServers() : QStringList();
}

bool VPNService::blocking() const
{
    return m_tunnel && m_tunnel->blocking();
}

bool VPNService::canBlock() const
{
    return m_tunnel && m_tunnel->canBlock();
}

QString VPNService::killSwitchSubtitle() const
{
    return m_tunnel ? m_tunnel->killSwitchSubtitle() : QString();
}

bool VPNService::controllerReachable() const
{
    return m_tunnel && m_tunnel->reachable();
}

QString VPNService::unreachableReason() const
{
    return m_tunnel ? m_tunnel->unreachableReason() : QString();
}

bool VPNService::isBusy() const
{
    // The count covers the gap before the controller reports itself busy: right after a connect is
    // sent it is 1, so this is already true.
    return m_requestsUnderWay > 0 || (m_tunnel && m_tunnel->isBusy());
}

ConnectionStats VPNService::stats() const
{
    return m_tunnel ? m_tunnel->stats() : ConnectionStats::zero;
}

// ---- requests ----

void VPNService::refuse(const QString &message)
{
    // Flag and text are separate so that clearError() can drop the text while state() stays at
    // error.
    m_refused = true;
    m_refusalMessage = message;
    Q_EMIT stateChanged();
}

void VPNService::forgetRefusal()
{
    m_refused = false;
    m_refusalMessage.reset();
}

QCoro::Task<> VPNService::connect()
{
    if (!m_tunnel)
        co_return;
    if (!isSignedIn()) {
        refuse(kNotSignedInMessage);
        co_return;
    }
    forgetRefusal();
    // The service may be destroyed while the controller works, so after the await members are
    // touched only if this pointer still holds.
    QPointer self(this);
    // Raised before the signal, so that listeners reading isBusy() already see the request.
    ++m_requestsUnderWay;
    Q_EMIT stateChanged();
    co_await m_tunnel->connect(selectedServerId());
    if (self)
        requestDone();
}

void VPNService::requestDone()
{
    // With two requests overlapping, the first to end takes the count from 2 to 1 and emits only
    // stateChanged(); the second takes it to 0 and emits settled() too.
    --m_requestsUnderWay;
    Q_EMIT stateChanged();
    if (m_requestsUnderWay == 0)
        Q_EMIT settled();
}

QCoro::Task<> VPNService::disconnect()
{
    // Done before the controller is looked at, so a refusal can be left even when there is no
    // controller.
    if (m_refused) {
        forgetRefusal();
        Q_EMIT stateChanged();
    }
    if (!m_tunnel)
        co_return;
    QPointer self(this);
    ++m_requestsUnderWay;
    co_await m_tunnel->disconnect();
    if (self)
        requestDone();
}

QCoro::Task<> VPNService::switchServer(ServerConfig server)
{
    // Selected first, because connect() below takes its location from the selection.
    selectServer(server);
    if (!m_tunnel)
        co_return;
    const auto tunnelState = m_tunnel->state();
    // A busy controller counts as wanted whatever its state reads; only an idle one that is
    // disconnected or in error goes through connect().
    const bool tunnelWanted = m_tunnel->isBusy() || tunnelState == VPNState::connected
                              || tunnelState == VPNState::connecting || tunnelState == VPNState::disconnecting;
    // Without an account connect() records the refusal, and a running tunnel is not moved.
    if (!tunnelWanted || !isSignedIn()) {
        co_await connect();
        co_return;
    }
    // Whatever the tunnel is doing now, it ends up on the new location, with a fresh tunnel
    // (also when it was there already).
    QPointer self(this);
    ++m_requestsUnderWay;
    co_await m_tunnel->switchTo(server.id);
    if (self)
        requestDone();
}

void VPNService::clearError()
{
    m_refusalMessage.reset(); // the state stays as it is
    if (m_tunnel)
        m_tunnel->clearError();
    // Dropping the refusal's text is this side's own change, which no controller signal announces.
    Q_EMIT stateChanged();
}

void VPNService::setKillSwitch(bool value)
{
    if (m_tunnel)
        m_tunnel->setKillSwitch(value);
    // Emitted even when the value did not change, so that a view which has already flipped its
    // switch reads the real one back.
    Q_EMIT killSwitchChanged();
}

void VPNService::setAutoConnect(bool value)
{
    m_settings->setAutoConnect(value);
}

// ---- account binding ----

void VPNService::updateAccount(AccountService *accountService)
{
    m_accountService = accountService;
    const auto signedIn = isSignedIn();
    // Until the account service has restored its state, "no account" only means "not known yet".
    const bool accountGone = !signedIn && accountService && accountService->isInitialized();
    if (accountGone) {
        const auto tunnelState = m_tunnel ? m_tunnel->state() : VPNState::disconnected;
        // blocking() is asked too, so that a block left standing by a lost tunnel does not outlast
        // the account.
        if (tunnelState == VPNState::connected || tunnelState == VPNState::connecting || isBusy() || blocking())
            startDetached(disconnect(), lcTunnel, QStringLiteral("Taking the tunnel down after sign-out"));
        // Signing out arms auto-connect again for the next signed-in period.
        m_autoConnectTried = false;
    } else if (!signedIn) {
        m_autoConnectTried = false;
    }
    // Asked on each account update until the catalogue holds a fetched list, which is how a failed
    // fetch gets its retry.
    if (!m_catalogue.fetched())
        startDetached(fetchServersFromBackend(), lcTunnel, QStringLiteral("The catalogue fetch"));
    m_catalogue.selectFirstIfNone();
    Q_EMIT locationsChanged();
    Q_EMIT stateChanged(); // signed in or not is part of what a status says

    if (m_autoConnectTried || !autoConnect())
        return;
    if (signedIn && state() == VPNState::disconnected && !isBusy()) {
        // Set before the delay starts, so that account updates arriving during it do not start a
        // second attempt.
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
    // The user may have connected, signed out or turned auto-connect off during the wait, so the
    // conditions are checked again.
    if (state() == VPNState::disconnected && autoConnect() && isSignedIn())
        co_await connect();
}

// ---- catalogue ----

QVariant VPNService::selectedServerValue() const
{
    // With nothing selected QML gets an invalid QVariant, which it reads as undefined.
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
        // The account's own list needs both the token and the account id; with either missing the
        // public list is fetched.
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
    // An empty answer is dropped, so the list held so far stays in use.
    if (!self || fetched.isEmpty())
        co_return;
    m_catalogue.replaceWithFetched(std::move(fetched));
    Q_EMIT locationsChanged();
}

void VPNService::selectServer(const ServerConfig &server)
{
    m_catalogue.select(server);
    Q_EMIT locationsChanged();
}

bool VPNService::chooseLocation(const QString &id, LocationChoice how)
{
    const auto server = m_catalogue.byId(id);
    if (!server)
        return false;
    switch (how) {
    case LocationChoice::Select:
        selectServer(*server);
        break;
    case LocationChoice::Switch:
        startDetached(switchServer(*server), lcTunnel, QStringLiteral("The location switch"));
        break;
    case LocationChoice::SelectAndReconnect: {
        // Read before selectServer(), whose signal runs listeners that could change the state. A
        // tunnel still connecting gives false and is left alone.
        const bool wasConnected = state() == VPNState::connected;
        selectServer(*server);
        if (wasConnected)
            startDetached(reconnect(), lcTunnel, QStringLiteral("Reconnecting on the new location"));
        break;
    }
    }
    return true;
}

QCoro::Task<> VPNService::reconnect()
{
    QPointer self(this);
    // Awaited to its end before connect() reads the selection, so a location chosen in the
    // meantime is the one connected to.
    co_await disconnect();
    if (!self)
        co_return;
    co_await connect();
}

// ---- lifetime ----

void VPNService::dispose()
{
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
