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

VPNState LocalTunnelControl::state() const
{
    return m_controller ? m_controller->state() : VPNState::disconnected;
}

QString LocalTunnelControl::errorMessage() const
{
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
    return m_controller ? m_controller->killSwitch() : true;
}

bool LocalTunnelControl::blocking() const
{
    return m_controller && m_controller->blocking();
}

bool LocalTunnelControl::canBlock() const
{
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

} // namespace tavrine
