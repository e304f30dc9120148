#include "screens/sign_in_sheet_model.h"

#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"
#include "services/account/session_flow.h"

namespace tavrine {

namespace {
const QString kLoginFallbackError = QStringLiteral("Invalid Account ID or PIN");
const QString kCreateFallbackError = QStringLiteral("Failed to create account");
} // namespace

SignInSheetModel::SignInSheetModel(QObject *parent)
    : QObject(parent)
{
}

void SignInSheetModel::setAccountService(AccountService *service)
{
    if (service == m_accountService)
        return;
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

void SignInSheetModel::setCreatePin(const QString &pin)
{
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
    return m_loginMode ? QStringLiteral("Welcome Back") : QStringLiteral("Create Account");
}

QString SignInSheetModel::subtitle() const
{
    return m_loginMode ? QStringLiteral("Enter your Account ID and PIN")
                       : QStringLiteral("Set a 4-digit PIN to secure your connection");
}

QString SignInSheetModel::submitLabel() const
{
    return m_loginMode ? QStringLiteral("Login & Connect") : QStringLiteral("Create & Connect");
}

QString SignInSheetModel::modeLinkLabel() const
{
    return m_loginMode ? QStringLiteral("Don't have an account? Create one")
                       : QStringLiteral("I already have an account");
}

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
    if (signedIn)
        Q_EMIT model->succeeded();
    else
        model->finishWithFailure(loginMode, account ? account->error() : std::nullopt);
}

void SignInSheetModel::finishWithFailure(bool loginMode, const std::optional<QString> &serviceError)
{
    if (serviceError && !serviceError->isEmpty())
        m_errorText = *serviceError;
    else
        m_errorText = loginMode ? kLoginFallbackError : kCreateFallbackError;
    m_busy = false;
    Q_EMIT changed();
}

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
