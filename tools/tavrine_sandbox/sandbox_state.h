#pragma once

#include "pin_hash.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tavrine::sandbox {

struct LinkedDevice {
    QString id;          // the installation's device ID, as the client sends it
    QString name;
    QString platform;
    QString fingerprint; // may be empty; kept to help an operator tell reinstalls apart
    QDateTime linkedAt;
    QDateTime lastSeen;
    QByteArray tokenDigest; // SHA-256 hex of the device's current bearer token; empty: none
};

struct Account {
    QString id;
    QDateTime createdAt;
    QString displayName;
    PinHash pin;
    std::vector<LinkedDevice> devices;
};

// Who a bearer token speaks for.
struct Session {
    QString accountId;
    QString deviceId;
};

// Accounts, their devices and token digests, shared by both listening ports. Every change is
// written to the state file at once, so a killed sandbox loses nothing it has answered.
class SandboxState {
public:
    static constexpr int kMaxDevicesPerAccount = 3; // the limit the client's screens show

    enum class LinkOutcome { Linked, AlreadyLinked, DeviceLimitReached, NoSuchAccount };

    explicit SandboxState(QString filePath);

    // Reads the state file; a missing file is an empty state.
    bool load(QString *error);
    bool save(QString *error) const;

    const Account *account(const QString &accountId) const;
    const Account *accountOwningDevice(const QString &deviceId) const;

    // Creates an account with device as its first device and returns the account's ID.
    QString createAccount(const PinHash &pin, LinkedDevice device, const QDateTime &now);
    // Links device to the account, moving it away from any other account it belonged to.
    LinkOutcome linkDevice(const QString &accountId, LinkedDevice device, const QDateTime &now);
    // Gives the device a new token, replacing the one it held, and returns the token.
    QString issueToken(const QString &accountId, const QString &deviceId);
    std::optional<Session> sessionForToken(const QString &token) const;
    bool removeDevice(const QString &accountId, const QString &deviceId);
    void noteDeviceSeen(const Session &session, const QDateTime &now);

private:
    Account *findAccount(const QString &accountId);
    LinkedDevice *findDevice(const QString &accountId, const QString &deviceId);
    void persist() const;

    QString m_filePath;
    std::vector<Account> m_accounts;
};

} // namespace tavrine::sandbox
