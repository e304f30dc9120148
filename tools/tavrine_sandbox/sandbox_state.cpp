/*
 * Holds the sandbox's accounts and their linked devices in memory and finds them by scanning the
 * list from the start. A changing call edits the list in place and ends in persist(), which
 * rewrites the whole state file through writeStateFile(). A token is issued to a device that is
 * already linked; only its digest is kept, and sessionForToken() later maps a token back to its
 * account and device by hashing it again. The pointers handed out refer to elements of these
 * vectors, so do not keep one across a call that adds or removes accounts or devices.
 */
#include "sandbox_state.h"

#include "access_tokens.h"
#include "state_file.h"

#include <QTextStream>

#include <algorithm>
#include <chrono>

namespace tavrine::sandbox {
namespace {

// Last-seen times move in steps of this size; a write per request would only churn the file.
constexpr auto kLastSeenResolution = std::chrono::minutes(1);

// An ID shorter than four characters is used whole, because right() never returns more than there
// is.
QString displayNameFor(const QString &accountId)
{
    return QStringLiteral("Sandbox account %1").arg(accountId.right(4));
}

} // namespace

SandboxState::SandboxState(QString filePath)
    : m_filePath(std::move(filePath))
{
}

bool SandboxState::load(QString *error)
{
    // The list is replaced only after a complete read, so a failed load leaves m_accounts as it
    // was and the reason in *error.
    auto accounts = readStateFile(m_filePath, error);
    if (!accounts)
        return false;
    m_accounts = std::move(*accounts);
    return true;
}

bool SandboxState::save(QString *error) const
{
    return writeStateFile(m_filePath, m_accounts, error);
}

const Account *SandboxState::account(const QString &accountId) const
{
    const auto found = std::find_if(m_accounts.begin(), m_accounts.end(),
                                    [&](const Account &a) { return a.id == accountId; });
    return found == m_accounts.end() ? nullptr : &*found;
}

const Account *SandboxState::accountOwningDevice(const QString &deviceId) const
{
    for (const Account &candidate : m_accounts) {
        for (const LinkedDevice &device : candidate.devices) {
            if (device.id == deviceId)
                return &candidate;
        }
    }
    return nullptr;
}

QString SandboxState::createAccount(const PinHash &pin, LinkedDevice device, const QDateTime &now)
{
    QString id = newAccountId();
    // IDs are drawn again until no account has the new one, since lookups return the first match
    // and a duplicate would be unreachable.
    while (account(id))
        id = newAccountId();

    Account created;
    created.id = id;
    created.createdAt = now;
    created.displayName = displayNameFor(id);
    created.pin = pin;
    device.linkedAt = now;
    device.lastSeen = now;
    created.devices.push_back(std::move(device));
    m_accounts.push_back(std::move(created));
    persist();
    return id;
}

SandboxState::LinkOutcome SandboxState::linkDevice(const QString &accountId, LinkedDevice device,
                                                   const QDateTime &now)
{
    Account *target = findAccount(accountId);
    if (!target)
        return LinkOutcome::NoSuchAccount;
    // This test comes before the limit, so a device already on a full account can still sign in
    // again. linkedAt and tokenDigest stay as they are, which keeps its current token working, and
    // an empty fingerprint does not erase a stored one.
    if (LinkedDevice *known = findDevice(accountId, device.id)) {
        known->name = device.name;
        known->platform = device.platform;
        if (!device.fingerprint.isEmpty())
            known->fingerprint = device.fingerprint;
        known->lastSeen = now;
        persist();
        return LinkOutcome::AlreadyLinked;
    }
    // Checked before the device is taken from its previous account, so a refused link leaves it
    // where it was. With a limit of 3, an account holding three devices refuses a fourth.
    if (target->devices.size() >= static_cast<size_t>(kMaxDevicesPerAccount))
        return LinkOutcome::DeviceLimitReached;

    // One installation belongs to one account at a time; signing in elsewhere takes it along.
    if (const Account *previous = accountOwningDevice(device.id))
        removeDevice(previous->id, device.id);

    device.linkedAt = now;
    device.lastSeen = now;
    // A digest brought in by the caller is dropped; the device has no token here until
    // issueToken() is called.
    device.tokenDigest.clear();
    // target is still valid: removeDevice() erases from another account's device list and never
    // moves the elements of m_accounts.
    target->devices.push_back(std::move(device));
    persist();
    return LinkOutcome::Linked;
}

QString SandboxState::issueToken(const QString &accountId, const QString &deviceId)
{
    LinkedDevice *device = findDevice(accountId, deviceId);
    if (!device)
        return {};
    const QString token = newAccessToken();
    // Overwriting the digest is what ends the previous token. The plain token exists only in the
    // return value and cannot be read back from the state.
    device->tokenDigest = accessTokenDigest(token);
    persist();
    return token;
}

std::optional<Session> SandboxState::sessionForToken(const QString &token) const
{
    if (token.isEmpty())
        return std::nullopt;
    const QByteArray digest = accessTokenDigest(token);
    for (const Account &candidate : m_accounts) {
        for (const LinkedDevice &device : candidate.devices) {
            // An empty digest marks a device without a token and must never count as a match.
            if (!device.tokenDigest.isEmpty() && device.tokenDigest == digest)
                return Session{candidate.id, device.id};
        }
    }
    return std::nullopt;
}

bool SandboxState::removeDevice(const QString &accountId, const QString &deviceId)
{
    Account *owner = findAccount(accountId);
    if (!owner)
        return false;
    const auto removed = std::remove_if(owner->devices.begin(), owner->devices.end(),
                                        [&](const LinkedDevice &d) { return d.id == deviceId; });
    // Nothing matched, so the file is not rewritten. When a device is removed, its digest goes
    // with it and its token stops resolving.
    if (removed == owner->devices.end())
        return false;
    owner->devices.erase(removed, owner->devices.end());
    persist();
    return true;
}

void SandboxState::noteDeviceSeen(const Session &session, const QDateTime &now)
{
    LinkedDevice *device = findDevice(session.accountId, session.deviceId);
    if (!device)
        return;
    // The step is 60000 ms: after 12:00:00, a request at 12:00:59 is skipped and one at 12:01:00
    // is stored. A device with no valid time yet is stamped at once.
    if (device->lastSeen.isValid() && device->lastSeen.msecsTo(now)
            < std::chrono::milliseconds(kLastSeenResolution).count())
        return;
    device->lastSeen = now;
    persist();
}

Account *SandboxState::findAccount(const QString &accountId)
{
    // Casting const away is sound because this function is itself non-const, so the accounts are
    // not const objects.
    return const_cast<Account *>(std::as_const(*this).account(accountId));
}

LinkedDevice *SandboxState::findDevice(const QString &accountId, const QString &deviceId)
{
    Account *owner = findAccount(accountId);
    if (!owner)
        return nullptr;
    const auto found = std::find_if(owner->devices.begin(), owner->devices.end(),
                                    [&](const LinkedDevice &d) { return d.id == deviceId; });
    return found == owner->devices.end() ? nullptr : &*found;
}

void SandboxState::persist() const
{
    QString error;
    // A failed save does not undo the change in memory. As the whole state is written each time,
    // the next successful save includes it.
    if (!save(&error))
        QTextStream(stderr) << "tavrine-sandbox: state not saved: " << error << Qt::endl;
}

} // namespace tavrine::sandbox
