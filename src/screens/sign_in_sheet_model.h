#pragma once

// What one opening of the sign-in sheet holds and does: create mode (a new account with a
// PIN) or login mode (account ID and PIN), the typed values, the busy flag and the error text,
// and the submit flow that signs in and then starts the tunnel.
//
// The QML sheet creates one per opening and drops it when it closes. A flow that is running
// when the sheet goes away still completes on its own (it holds no reference to the model), and
// its success still starts the connection.

#include "services/account/account_service.h"
#include "services/connection/vpn_service.h"
#include "services/language/language_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tavrine {

class SignInSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavrine::AccountService *accountService READ accountService WRITE setAccountService NOTIFY
                   servicesChanged)
    Q_PROPERTY(tavrine::VPNService *vpnService READ vpnService WRITE setVpnService NOTIFY servicesChanged)
    // Its texts follow the language chosen.
    Q_PROPERTY(tavrine::LanguageService *languageService READ languageService WRITE setLanguageService NOTIFY
                   servicesChanged)

    Q_PROPERTY(bool loginMode READ loginMode NOTIFY changed)
    Q_PROPERTY(QString createPin READ createPin WRITE setCreatePin NOTIFY changed)
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY changed)
    Q_PROPERTY(QString loginPin READ loginPin WRITE setLoginPin NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Empty when there is nothing to show.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

    // The texts of the current mode.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    Q_PROPERTY(QString modeLinkLabel READ modeLinkLabel NOTIFY changed)

public:
    // The PIN is four characters; the fields stop there.
    static constexpr int kPinLength = 4;

    explicit SignInSheetModel(QObject *parent = nullptr);

    AccountService *accountService() const { return m_accountService; }
    void setAccountService(AccountService *service);
    VPNService *vpnService() const { return m_vpnService; }
    void setVpnService(VPNService *service);
    LanguageService *languageService() const { return m_language; }
    void setLanguageService(LanguageService *service);

    bool loginMode() const { return m_loginMode; }
    QString createPin() const { return m_createPin; }
    void setCreatePin(const QString &pin);
    QString accountId() const { return m_accountId; }
    void setAccountId(const QString &id);
    QString loginPin() const { return m_loginPin; }
    void setLoginPin(const QString &pin);
    bool busy() const { return m_busy; }
    QString errorText() const;

    QString title() const;
    QString subtitle() const;
    QString submitLabel() const;
    QString modeLinkLabel() const;

    // Does nothing while busy or while the mode's fields are incomplete; otherwise starts
    // the create or login flow.
    Q_INVOKABLE void submit();
    // The other mode, with every field and the error cleared.
    Q_INVOKABLE void switchMode();

Q_SIGNALS:
    void servicesChanged();
    void changed();
    // The account exists and the connection has been started: the sheet should close.
    void succeeded();

private:
    bool requirementMet() const;
    void finishWithFailure(bool loginMode, const std::optional<QString> &serviceError);

    // Signs in, then starts the tunnel. Takes everything by value and holds the model only
    // through a guarded pointer, so it may outlive the model.
    [[nodiscard]] static QCoro::Task<> runFlow(QPointer<SignInSheetModel> model, QPointer<AccountService> account,
                                               QPointer<VPNService> vpn, bool loginMode, QString accountId,
                                               QString pin);

    QPointer<AccountService> m_accountService;
    QPointer<VPNService> m_vpnService;
    QPointer<LanguageService> m_language;
    bool m_loginMode = false;
    QString m_createPin;
    QString m_accountId;
    QString m_loginPin;
    bool m_busy = false;
    // The account service's message as it gave it (in English), or, when it gave none, empty:
    // shown in the language of the moment it is read.
    std::optional<QString> m_errorText;
    bool m_errorInLoginMode = false;
};

} // namespace tavrine
