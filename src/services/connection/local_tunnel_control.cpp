/*
 * Forwards the calls of TunnelControl to a ConnectionController in the same process and passes the
 * controller's signals on as its own. No state is copied here: a getter asks the controller at the
 * moment it is called. The controller is held in a QPointer, so once it is destroyed the getters
 * fall back to fixed values and the commands do nothing. createOwning() also fills the owning
 * pointers; with the plain constructor they stay null and the controller's lifetime is someone
 * else's concern.
 */
#include "services/connection/local_tunnel_control.h"

#include "services/tunnel/connection_controller.h"
#include "services/tunnel/kill_switch_firewall.h"

namespace tavrine {

LocalTunnelControl::LocalTunnelControl(ConnectionController *controller, QObject *parent)
    : TunnelControl(parent)
    , m_controller(controller)
{
    using C = ConnectionController;
    using T = TunnelControl;
    // Signal is connected to signal, so a listener that calls a getter in response reads the
    // controller's current value. Qt drops these connections when either side is destroyed.
    QObject::connect(controller, &C::stateChanged, this, &T::stateChanged);
    QObject::connect(controller, &C::errorChanged, this, &T::errorChanged);
    QObject::connect(controller, &C::locationChanged, this, &T::locationChanged);
    QObject::connect(controller, &C::statsChanged, this, &T::statsChanged);
    QObject::connect(controller, &C::killSwitchChanged, this, &T::killSwitchChanged);
    QObject::connect(controller, &C::blockingChanged, this, &T::blockingChanged);
    QObject::connect(controller, &C::dnsServersChanged, this, &T::dnsServersChanged);
    QObject::connect(controller, &C::busyChanged, this, &T::busyChanged);
    QObject::connect(controller, &C::tunnelLost, this, &T::tunnelLost);
    QObject::connect(controller, &C::settled, this, &T::settled);
}

LocalTunnelControl *LocalTunnelControl::createOwning(Settings *settings, UsqueTiming clientTiming,
                                                    ConnectionTiming timing, QObject *parent)
{
    // The client and the firewall come first because the controller is given plain pointers to
    // both.
    auto client = std::make_unique<UsqueService>(nullptr, clientTiming);
    auto firewall = std::make_unique<KillSwitchFirewall>();
    auto controller = std::make_unique<ConnectionController>(client.get(), settings, firewall.get(), timing);
    // A tunnel that outlived an earlier run is ours to carry on with.
    controller->adoptRunningTunnel();
    // The connections are made in this constructor, after the adoption, so signals emitted while
    // adopting are not passed on; the getters show the adopted state.
    auto *control = new LocalTunnelControl(controller.get(), parent);
    // Moving a unique_ptr leaves the object where it is, so the plain pointers held by the
    // controller and by m_controller stay valid.
    control->m_ownedClient = std::move(client);
    control->m_ownedFirewall = std::move(firewall);
    control->m_ownedController = std::move(controller);
    return control;
}

LocalTunnelControl::~LocalTunnelControl()
{
    // The running tunnel stays up for the next start; only the timers and the monitor end.
    if (m_ownedController)
        m_ownedController->dispose();
}

VPNState LocalTunnelControl::state() const
{
    return m_controller ? m_controller->state() : VPNState::disconnected;
}

QString LocalTunnelControl::errorMessage() const
{
    // No error and no controller both read as an empty string.
    return m_controller ? m_controller->errorMessage().value_or(QString()) : QString();
}

QString LocalTunnelControl::location() const
{
    return m_controller ? m_controller->location() : QString();
}

ConnectionStats LocalTunnelControl::stats() const
{
    return m_controller ? m_controller->stats() : ConnectionStats::zero;
}

std::optional<QDateTime> LocalTunnelControl::connectedAt() const
{
    return m_controller ? m_controller->connectedAt() : std::nullopt;
}

bool LocalTunnelControl::killSwitch() const
{
    // Without a controller the setting reads as on, the value RemoteTunnelControl also starts
    // with, while blocking() reads false.
    return m_controller ? m_controller->killSwitch() : true;
}

bool LocalTunnelControl::blocking() const
{
    return m_controller && m_controller->blocking();
}

bool LocalTunnelControl::canBlock() const
{
    // A controller can have no firewall, so both pointers are checked before asking.
    return m_controller && m_controller->firewall() && m_controller->firewall()->canBlock();
}

QString LocalTunnelControl::killSwitchSubtitle() const
{
    return m_controller && m_controller->firewall() ? m_controller->firewall()->killSwitchSubtitle()
                                                    : KillSwitchFirewall::blockingSubtitle();
}

QStringList LocalTunnelControl::dnsServers() const
{
    return m_controller ? m_controller->dnsServers() : QStringList();
}

bool LocalTunnelControl::isBusy() const
{
    return m_controller && m_controller->isBusy();
}

QCoro::Task<> LocalTunnelControl::connect(QString location)
{
    // With the controller gone the task ends at once, without an error. No member is used after
    // the await.
    if (m_controller)
        co_await m_controller->connect(location);
}

QCoro::Task<> LocalTunnelControl::switchTo(QString location)
{
    if (m_controller)
        co_await m_controller->switchTo(location);
}

QCoro::Task<> LocalTunnelControl::disconnect()
{
    if (m_controller)
        co_await m_controller->disconnect();
}

void LocalTunnelControl::setKillSwitch(bool value)
{
    if (m_controller)
        m_controller->setKillSwitch(value);
}

void LocalTunnelControl::clearError()
{
    if (m_controller)
        m_controller->clearError();
}

QCoro::Task<QString> LocalTunnelControl::clientLog()
{
    co_return m_controller ? m_controller->clientLog() : QString();
}

} // namespace tavrine
