/*
 * Orders account and tunnel work in two coroutines: the tunnel starts only after a successful
 * sign-in, and the logout starts only after the disconnect has been awaited. Arguments are taken
 * by value so that they survive suspension, and each flow tests its second service after the wait,
 * because it may be destroyed meanwhile.
 */
#include "services/account/session_flow.h"

#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"

namespace tavrine::session {

QCoro::Task<bool> signInThenConnect(QPointer<AccountService> account, QPointer<VPNService> vpn, SignIn kind,
                                    QString accountId, QString pin)
{
    if (!account)
        co_return false;
    bool signedIn = false;
    if (kind == SignIn::login)
        signedIn = co_await account->loginWithPin(accountId.trimmed().toUpper(), pin);
    else
        signedIn = co_await account->createAccount(pin);
    if (signedIn && vpn)
        vpn->connectTunnel();
    co_return signedIn;
}

QCoro::Task<> disconnectThenSignOut(QPointer<AccountService> account, QPointer<VPNService> vpn)
{
    if (vpn)
        co_await vpn->disconnect();
    if (account)
        startDetached(account->logout(), lcAccount, QStringLiteral("Signing out"));
}

} // namespace tavrine::session
