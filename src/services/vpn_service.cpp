#include "services/vpn_service.h"

#include "services/usque_service.h"
#include "services/user_facing_error.h"

namespace tavrine {

VPNService::VPNService(UsqueService *usque, QObject *parent)
    : QObject(parent)
    , m_usque(usque)
{
}

void VPNService::connectTunnel()
{
    QCoro::connect(connect(), this, [] {});
}

void VPNService::disconnectTunnel()
{
    QCoro::connect(disconnect(), this, [] {});
}

void VPNService::clearError()
{
    m_errorMessage.reset();
    Q_EMIT changed();
}

QCoro::Task<> VPNService::connect()
{
    if (m_state == VPNState::connecting || m_state == VPNState::connected || m_busy)
        co_return;
    if (!isSignedIn()) {
        m_state = VPNState::error;
        m_errorMessage = QStringLiteral("Create an account to connect.");
        Q_EMIT changed();
        co_return;
    }
    m_state = VPNState::connecting;
    m_errorMessage.reset();
    m_busy = true;
    Q_EMIT changed();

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
    }
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<> VPNService::connectDesktop()
{
    if (!m_usque->findBinary())
        throw DriverException(QStringLiteral("usque.exe not found next to tavrine.exe \u2014 reinstall from the release zip"));
    co_await m_usque->connect();
    m_usqueActive = true;
}

QCoro::Task<> VPNService::disconnect()
{
    if (m_state == VPNState::disconnecting || m_state == VPNState::disconnected)
        co_return;
    if (m_state == VPNState::error) {
        m_state = VPNState::disconnected;
        m_errorMessage.reset();
        Q_EMIT changed();
        co_return;
    }
    m_state = VPNState::disconnecting;
    Q_EMIT changed();

    QPointer self(this);
    co_await disconnectDesktop();
    if (!self)
        co_return;
    m_state = VPNState::disconnected;
    Q_EMIT changed();
}

QCoro::Task<> VPNService::disconnectDesktop()
{
    if (m_usqueActive || m_usque->holdsClient()) {
        co_await m_usque->disconnect();
        m_usqueActive = false;
    }
}

} // namespace tavrine
