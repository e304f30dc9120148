#include "screens/sign_out_flow.h"

namespace tavrine {

SignOutFlow::SignOutFlow(QObject *parent)
    : QObject(parent)
{
}

void SignOutFlow::setAccountService(AccountService *service)
{
    if (service == m_accountService)
        return;
    m_accountService = service;
    Q_EMIT servicesChanged();
}

void SignOutFlow::setVpnService(VPNService *service)
{
    if (service == m_vpnService)
        return;
    m_vpnService = service;
    Q_EMIT servicesChanged();
}

void SignOutFlow::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

void SignOutFlow::run()
{
    if (m_running)
        return;
    setRunning(true);
    QCoro::connect(signOut(this, m_accountService, m_vpnService), this, [] {});
}

QCoro::Task<> SignOutFlow::signOut(QPointer<SignOutFlow> flow, QPointer<AccountService> account,
                                   QPointer<VPNService> vpn)
{
    if (vpn && vpn->state() == VPNState::connected)
        co_await vpn->disconnect();
    if (account) {
        // Not awaited: the page closes at once while the stored credentials are cleared.
        QCoro::connect(account->logout(), account.data(), [] {});
    }
    if (!flow)
        co_return;
    flow->setRunning(false);
    Q_EMIT flow->finished();
}

} // namespace tavrine
