#pragma once

// Signing out from a page: take the tunnel down first (a connect in progress is called off),
// then start the account's logout without waiting for it, and tell the page it may close. The
// Account page and the Settings tab both sign out this way.
//
// A page creates one and calls run() once the user has confirmed. If the page (and with it this
// object) goes away mid-flow, the flow still signs out, but finished() is not emitted: there is
// no page left to close.

#include "services/account/account_service.h"
#include "services/connection/vpn_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class SignOutFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavrine::AccountService *accountService READ accountService WRITE setAccountService NOTIFY
                   servicesChanged)
    Q_PROPERTY(tavrine::VPNService *vpnService READ vpnService WRITE setVpnService NOTIFY servicesChanged)
    // True from run() until finished(): a page keeps its confirmation buttons disabled meanwhile.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit SignOutFlow(QObject *parent = nullptr);

    AccountService *accountService() const { return m_accountService; }
    void setAccountService(AccountService *service);
    VPNService *vpnService() const { return m_vpnService; }
    void setVpnService(VPNService *service);
    bool running() const { return m_running; }

    // Does nothing while running.
    Q_INVOKABLE void run();

Q_SIGNALS:
    void servicesChanged();
    void runningChanged();
    // The logout has been started (it may still be clearing the stored credentials).
    void finished();

private:
    void setRunning(bool running);

    // Holds the flow only through a guarded pointer, so it may outlive it.
    [[nodiscard]] static QCoro::Task<> signOut(QPointer<SignOutFlow> flow, QPointer<AccountService> account,
                                               QPointer<VPNService> vpn);

    QPointer<AccountService> m_accountService;
    QPointer<VPNService> m_vpnService;
    bool m_running = false;
};

} // namespace tavrine
