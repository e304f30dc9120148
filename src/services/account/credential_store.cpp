/*
 * Stores secrets through QtKeychain jobs wrapped as coroutines, with an in-memory store to fall
 * back on. The public calls turn a key into an entry name, and the entry calls run one job each
 * and sort its answer into success, a thrown error or no usable store. That last answer switches
 * the object to memory, and the same call is then finished there, so its caller sees no failure.
 * Later calls skip the keychain.
 */
#include "services/account/credential_store.h"

#include "services/logging/log_categories.h"
#include "services/core/next_emission.h"

#include <QPointer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace tavrine {

namespace {

// Jobs are deleted from the event loop: the coroutine resumes inside the job's own finished()
// emission, where deleting the sender is not safe.
struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// The deleter works through deleteLater(), so Job must derive from QObject. The unique_ptr keeps
// the job alive across the wait and also releases it when an exception leaves the coroutine.
template <typename Job>
std::unique_ptr<Job, LaterDeleter> makeJob(const QString &serviceName, const QString &key)
{
    std::unique_ptr<Job, LaterDeleter> job(new Job(serviceName));
    job->setAutoDelete(false); // it belongs to the coroutine that runs it, not to the keychain
    job->setKey(key);
    return job;
}

// Starts `job` and waits for its end; false when it vanished before ending.
[[nodiscard]] QCoro::Task<bool> runToEnd(QKeychain::Job *job)
{
    NextEmission finished(job, &QKeychain::Job::finished); // some back ends finish inside start()
    job->start();
    co_return co_await finished;
}

// The answers that mean "there is no usable store on this machine", as opposed to a refusal.
bool meansNoStore(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::OtherError
        || error == QKeychain::AccessDenied;
}

CredentialStoreError failure(const char *operation, const QKeychain::Job &job)
{
    return CredentialStoreError(std::string(operation) + " failed in the keychain: "
                                + job.errorString().toStdString());
}

const CredentialStoreError kStoreClosed("the credential store was closed during the call");
const CredentialStoreError kJobLost("the keychain job ended without an answer");

} // namespace

// The default for stores that keep a key under one name only: there is nothing to move.
QCoro::Task<std::optional<QString>> CredentialStore::takeOverBareEntry(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key)
{
    // Looking up the position rather than the value tells a stored empty secret from a missing
    // one.
    const auto found = m_secrets.constFind(key);
    if (found == m_secrets.constEnd())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<> MemoryCredentialStore::write(QString key, QString secret)
{
    m_secrets.insert(key, secret);
    co_return;
}

QCoro::Task<> MemoryCredentialStore::remove(QString key)
{
    m_secrets.remove(key);
    co_return;
}

KeychainCredentialStore::KeychainCredentialStore(QString serviceName, QObject *parent, bool keysCarryService)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
    , m_keysCarryService(keysCarryService)
{
}

// With the service "Tavrine", the key "token" becomes "Tavrine/token" when keys carry the service,
// and stays "token" otherwise.
QString KeychainCredentialStore::entryName(const QString &key) const
{
    return m_keysCarryService ? m_serviceName + QLatin1Char('/') + key : key;
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    co_return co_await readEntry(entryName(key));
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString secret)
{
    co_await writeEntry(entryName(key), secret);
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    co_await removeEntry(entryName(key));
}

// Reads the old entry, writes the new one and only then removes the old, so a failure at any step
// leaves at least one copy. If the write throws, the removal is never reached.
QCoro::Task<std::optional<QString>> KeychainCredentialStore::takeOverBareEntry(QString key)
{
    // With equal names, going on would write the entry and then delete that same entry.
    if (m_inMemory || entryName(key) == key)
        co_return std::nullopt;
    QPointer self(this);
    const auto secret = co_await readEntry(key);
    // The read itself can switch to memory, so the flag is tested again; a secret already read is
    // still returned, just not moved.
    if (!secret || !self || m_inMemory)
        co_return secret;
    // write() adds the service to the name. It can also fall back to memory without throwing, and
    // the bare entry is then the only lasting copy.
    co_await write(key, *secret);
    // The bare entry goes only once the secret is stored for good under its own name.
    if (self && !m_inMemory)
        co_await removeEntry(key);
    co_return secret;
}

// The keychain's entries by their full name; once the keychain has failed, the memory's.

QCoro::Task<std::optional<QString>> KeychainCredentialStore::readEntry(QString name)
{
    if (!m_inMemory) {
        QPointer self(this);
        const auto job = makeJob<QKeychain::ReadPasswordJob>(m_serviceName, name);
        if (!co_await runToEnd(job.get()))
            throw kJobLost;
        // Throws rather than returning nothing, so that a store destroyed during the wait is not
        // taken for a missing secret.
        if (!self)
            throw kStoreClosed;
        if (job->error() == QKeychain::NoError)
            co_return job->textData();
        if (job->error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        if (!meansNoStore(job->error()))
            throw failure("reading a secret", *job);
        // From here the call goes on in memory. That store starts empty, so the first read after
        // the switch finds nothing unless another call has written there meanwhile.
        fallBackToMemory(job->errorString());
    }
    co_return co_await m_memory.read(name);
}

QCoro::Task<> KeychainCredentialStore::writeEntry(QString name, QString secret)
{
    if (!m_inMemory) {
        QPointer self(this);
        const auto job = makeJob<QKeychain::WritePasswordJob>(m_serviceName, name);
        job->setTextData(secret);
        if (!co_await runToEnd(job.get()))
            throw kJobLost;
        if (!self)
            throw kStoreClosed;
        if (job->error() == QKeychain::NoError)
            co_return;
        if (!meansNoStore(job->error()))
            throw failure("storing a secret", *job);
        // The secret is not lost with the keychain: the line below keeps it in memory. The caller
        // sees success and learns from keepsSecretsAcrossRuns() that it will not last.
        fallBackToMemory(job->errorString());
    }
    co_await m_memory.write(name, secret);
}

QCoro::Task<> KeychainCredentialStore::removeEntry(QString name)
{
    if (!m_inMemory) {
        QPointer self(this);
        const auto job = makeJob<QKeychain::DeletePasswordJob>(m_serviceName, name);
        if (!co_await runToEnd(job.get()))
            throw kJobLost;
        if (!self)
            throw kStoreClosed;
        // A missing entry counts as removed, so removing twice succeeds.
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
            co_return;
        if (!meansNoStore(job->error()))
            throw failure("removing a secret", *job);
        fallBackToMemory(job->errorString());
    }
    co_await m_memory.remove(name);
}

// The switch is one-way: nothing sets the flag back, so a keychain that recovers later is not used
// again by this object.
void KeychainCredentialStore::fallBackToMemory(const QString &reason)
{
    m_inMemory = true;
    qCDebug(lcAccount).noquote() << QStringLiteral("No protected credential store answered (%1); the sign-in is kept "
                                         "in memory for this run only")
                              .arg(reason);
}

} // namespace tavrine
