#pragma once

// The signed-in account of this installation and its flows: restoring it at start,
// creating an account with a PIN, logging in with account ID and PIN, signing out.
// Flows never raise: they return true or false and keep the reason in error(). A PIN is
// only ever passed through to the backend call; it is not stored or kept.

#include "services/account/device_fingerprint.h"
#include "services/account/user_account.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace tavrine {

class ApiService;
class Settings;

class AccountService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY changed)
    Q_PROPERTY(QString accountId READ accountIdText NOTIFY changed)
    // The signed-in account's device IDs in stored order, this installation's first; empty
    // without an account.
    Q_PROPERTY(QStringList deviceIds READ deviceIdList NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    // Signed in, but the credential store did not keep the sign-in: the next start is signed out.
    Q_PROPERTY(bool signInKeptForThisRunOnly READ signInKeptForThisRunOnly NOTIFY changed)

public:
    // Starts init() at once; the account is restored when it notifies.
    // `settings` keeps the account as last known, for a start without the backend.
    AccountService(ApiService *api, Settings *settings, QObject *parent = nullptr,
                   DeviceFingerprint fingerprint = DeviceFingerprint());

    ApiService *api() const { return m_api; }
    const std::optional<UserAccount> &account() const { return m_account; }
    const std::optional<QString> &error() const { return m_error; }
    bool isSignedIn() const { return m_account.has_value(); }
    QString accountIdText() const { return m_account ? m_account->accountId : QString(); }
    QStringList deviceIdList() const;
    QString errorText() const { return m_error.value_or(QString()); }
    bool isInitialized() const { return m_initialized; }
    bool signInKeptForThisRunOnly() const;

    [[nodiscard]] QCoro::Task<bool> createAccount(QString pin);
    [[nodiscard]] QCoro::Task<bool> loginWithPin(QString accountId, QString pin);
    [[nodiscard]] QCoro::Task<> logout();

    // The platform name sent as the device's platform and name.
    static QString platformName();

Q_SIGNALS:
    // Emitted after init and after every flow, in every outcome.
    void changed();
    void initialized();
    // Something the user should know that no flow's error text covers (shown as a notice).
    void noticeRaised(const QString &text);

private:
    enum class Flow { create, login };

    [[nodiscard]] QCoro::Task<> init();
    [[nodiscard]] QCoro::Task<> restore();
    // Clears the stored sign-in; a store that refuses is logged and the user told.
    [[nodiscard]] QCoro::Task<> forgetCredentials();
    // Registers or logs in, then signs in as the account the backend names.
    [[nodiscard]] QCoro::Task<bool> signIn(Flow flow, QString accountId, QString pin);
    void loadLocalAccount();
    void saveAccountLocal() const;
    void forgetAccountLocal() const;
    void signedInAs(const QString &accountId);
    void notify() { Q_EMIT changed(); }

    ApiService *m_api = nullptr; // lives as long as this service
    Settings *m_settings = nullptr; // as long-lived
    DeviceFingerprint m_fingerprint;
    std::optional<UserAccount> m_account;
    std::optional<QString> m_error;
    bool m_initialized = false;
};

} // namespace tavrine
