/*
 * Holds the typed values of a sign-in attempt and drives it from submit to success or an error
 * text. submit checks the current mode's fields, sets busy and starts runFlow with copies of the
 * values. runFlow awaits the sign-in and connection, then emits succeeded or calls
 * finishWithFailure, which stores the error and clears busy. Labels and errors are translated when
 * read, so a language change only has to emit changed.
 */
#include "screens/sign_in_sheet_model.h"

#include "services/account/session_flow.h"
#include "services/core/detached_task.h"
#include "services/language/service_messages.h"
#include "services/logging/log_categories.h"

#include <QCoreApplication>

namespace tavrine {

SignInSheetModel::SignInSheetModel(QObject *parent)
    : QObject(parent)
{
}

void SignInSheetModel::setAccountService(AccountService *service)
{
    if (service == m_accountService)
        return;
    // No signal of this service is connected here, so there is nothing to disconnect from the
    // former one.
    m_accountService = service;
    Q_EMIT servicesChanged();
}

void SignInSheetModel::setVpnService(VPNService *service)
{
    if (service == m_vpnService)
        return;
    m_vpnService = service;
    Q_EMIT servicesChanged();
}

void SignInSheetModel::setLanguageService(LanguageService *service)
{
    if (service == m_language)
        return;
    if (m_language)
        disconnect(m_language, nullptr, this, nullptr);
    m_language = service;
    if (service)
        connect(service, &LanguageService::languageChanged, this, &SignInSheetModel::changed);
    Q_EMIT servicesChanged();
}

void SignInSheetModel::setCreatePin(const QString &pin)
{
    // An equal value emits nothing, which keeps a two-way binding with a text field from echoing.
    if (pin == m_createPin)
        return;
    m_createPin = pin;
    Q_EMIT changed();
}

void SignInSheetModel::setAccountId(const QString &id)
{
    if (id == m_accountId)
        return;
    m_accountId = id;
    Q_EMIT changed();
}

void SignInSheetModel::setLoginPin(const QString &pin)
{
    if (pin == m_loginPin)
        return;
    m_loginPin = pin;
    Q_EMIT changed();
}

QString SignInSheetModel::title() const
{
    return m_loginMode ? QCoreApplication::translate("SignInSheet", "Welcome Back")
                       : QCoreApplication::translate("SignInSheet", "Create Account");
}

QString SignInSheetModel::subtitle() const
{
    return m_loginMode ? QCoreApplication::translate("SignInSheet", "Enter your Account ID and PIN")
                       : QCoreApplication::translate("SignInSheet", "Set a 4-digit PIN to secure your connection");
}

QString SignInSheetModel::submitLabel() const
{
    return m_loginMode ? QCoreApplication::translate("SignInSheet", "Login & Connect")
                       : QCoreApplication::translate("SignInSheet", "Create & Connect");
}

QString SignInSheetModel::modeLinkLabel() const
{
    return m_loginMode ? QCoreApplication::translate("SignInSheet", "Don't have an account? Create one")
                       : QCoreApplication::translate("SignInSheet", "I already have an account");
}

// In create mode "12a4" passes with its four characters and "123" does not; login mode also needs
// a non-empty account ID.
bool SignInSheetModel::requirementMet() const
{
    // Only the length is checked here: the PIN's format is the account service's to judge
    // (create mode) or the backend's (login mode).
    if (m_loginMode)
        return !m_accountId.isEmpty() && m_loginPin.size() == kPinLength;
    return m_createPin.size() == kPinLength;
}

void SignInSheetModel::submit()
{
    if (m_busy || !requirementMet())
        return;
    // Set before the flow starts: a flow that failed at once would clear busy, and setting it
    // afterwards would leave the sheet stuck.
    m_busy = true;
    m_errorText.reset();
    Q_EMIT changed();
    startDetached(runFlow(this, m_accountService, m_vpnService, m_loginMode, m_accountId,
                          m_loginMode ? m_loginPin : m_createPin),
                  lcAccount, QStringLiteral("Signing in"));
}

QCoro::Task<> SignInSheetModel::runFlow(QPointer<SignInSheetModel> model, QPointer<AccountService> account,
                                        QPointer<VPNService> vpn, bool loginMode, QString accountId, QString pin)
{
    const auto kind = loginMode ? session::SignIn::login : session::SignIn::create;
    const bool signedIn = co_await session::signInThenConnect(account, vpn, kind, accountId, pin);
    if (!model)
        co_return;
    // Success leaves busy set, so submit does nothing more on this model. If the account service
    // is gone, the failure carries no message.
    if (signedIn)
        Q_EMIT model->succeeded();
    else
        model->finishWithFailure(loginMode, account ? account->error() : std::nullopt);
}

void SignInSheetModel::finishWithFailure(bool loginMode, const std::optional<QString> &serviceError)
{
    // A missing message becomes an empty string, not an empty optional: errorText answers the
    // first with its own fallback text and the second with nothing.
    m_errorText = serviceError.value_or(QString());
    // The mode the flow started in, since switchMode may have changed the current one during the
    // wait.
    m_errorInLoginMode = loginMode;
    m_busy = false;
    Q_EMIT changed();
}

QString SignInSheetModel::errorText() const
{
    if (!m_errorText)
        return {};
    if (!m_errorText->isEmpty())
        return localizedServiceMessage(*m_errorText);
    return m_errorInLoginMode ? QCoreApplication::translate("SignInSheet", "Invalid Account ID or PIN")
                              : QCoreApplication::translate("SignInSheet", "Failed to create account");
}

// busy is left alone, because a running flow continues with its own copies of the values cleared
// here.
void SignInSheetModel::switchMode()
{
    m_loginMode = !m_loginMode;
    m_errorText.reset();
    m_createPin.clear();
    m_accountId.clear();
    m_loginPin.clear();
    Q_EMIT changed();
}

} // namespace tavrine
