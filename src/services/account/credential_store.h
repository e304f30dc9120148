#pragma once

// Where the backend client keeps its secret (the bearer token): one secret per key, read,
// written and removed asynchronously.

#include "platform/platform.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tavrine {

// The store answered with a failure that is not "no store here" (for example the user
// declined access). Its text never holds the secret.
class CredentialStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The secret under `key`, or nothing when none is stored. Throws CredentialStoreError.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Replaces the secret under `key`; returns once it is stored. Throws CredentialStoreError.
    [[nodiscard]] virtual QCoro::Task<> write(QString key, QString secret) = 0;
    // Removes the secret under `key`; removing a missing one succeeds. Throws CredentialStoreError.
    [[nodiscard]] virtual QCoro::Task<> remove(QString key) = 0;

    // False when secrets written now are gone at the next start (nothing persistent answers).
    virtual bool keepsSecretsAcrossRuns() const = 0;

    // Where the store keeps `key` under another name than an earlier version of the application
    // did (the bare key), moves a secret found under the bare key to its own name and returns it.
    // Nothing when there is none, or where the names are the same. Throws CredentialStoreError.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> takeOverBareEntry(QString key);
};

// Secrets held for this run only.
class MemoryCredentialStore final : public CredentialStore
{
public:
    [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString key) override;
    [[nodiscard]] QCoro::Task<> write(QString key, QString secret) override;
    [[nodiscard]] QCoro::Task<> remove(QString key) override;
    bool keepsSecretsAcrossRuns() const override { return false; }

private:
    QHash<QString, QString> m_secrets;
};

// The platform's protected store through QtKeychain (Secret Service on Linux, the Credential
// Manager on Windows), under one service name. Where the store's entry names are shared by every
// program (Windows), each key is stored as "<service>/<key>". When the keychain answers that
// there is no store or it refuses (NoBackendAvailable, OtherError, AccessDenied; on Windows a
// refused write is an OtherError), this store keeps secrets in memory for the rest of the run,
// says so once in the debug log, and keepsSecretsAcrossRuns() turns false, which the account
// service shows the user.
class KeychainCredentialStore final : public QObject, public CredentialStore
{
    Q_OBJECT

public:
    static constexpr auto kDefaultServiceName = "Tavrine";

    // `keysCarryService`: store each key as "<service>/<key>" (the platform's choice by default).
    explicit KeychainCredentialStore(QString serviceName = QString::fromLatin1(kDefaultServiceName),
                                     QObject *parent = nullptr,
                                     bool keysCarryService = platform::credentialKeysAreShared());

    [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString key) override;
    [[nodiscard]] QCoro::Task<> write(QString key, QString secret) override;
    [[nodiscard]] QCoro::Task<> remove(QString key) override;
    bool keepsSecretsAcrossRuns() const override { return !m_inMemory; }
    [[nodiscard]] QCoro::Task<std::optional<QString>> takeOverBareEntry(QString key) override;

    // The entry name the keychain is asked for.
    QString entryName(const QString &key) const;

private:
    [[nodiscard]] QCoro::Task<std::optional<QString>> readEntry(QString name);
    [[nodiscard]] QCoro::Task<> writeEntry(QString name, QString secret);
    [[nodiscard]] QCoro::Task<> removeEntry(QString name);
    void fallBackToMemory(const QString &reason);

    QString m_serviceName;
    bool m_keysCarryService = false;
    bool m_inMemory = false;
    MemoryCredentialStore m_memory;
};

} // namespace tavrine
