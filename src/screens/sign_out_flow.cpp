/*
 * run() raises the running flag and starts a detached coroutine holding guarded pointers to the
 * flow and both services; once the sign-out steps return, the coroutine lowers the flag and emits
 * finished().
 */
#include "screens/sign_out_flow.h"

#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"
#include "services/account/session_flow.h"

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
    startDetached(signOut(this, m_accountService, m_vpnService), lcAccount, QStringLiteral("Signing out"));
}

QCoro::Task<> SignOutFlow::signOut(QPointer<SignOutFlow> flow, QPointer<AccountService> account,
                                   QPointer<VPNService> vpn)
{
    co_await session::disconnectThenSignOut(account, vpn);
    // The flow may have been destroyed during the await, which leaves this pointer null rather
    // than dangling.
    if (!flow)
        co_return;
    // Lowered before finished() goes out, so a handler of that signal can call run() again.
    flow->setRunning(false);
    Q_EMIT flow->finished();
}

} // namespace tavrine
