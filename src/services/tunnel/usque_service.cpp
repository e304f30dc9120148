#include "services/tunnel/usque_service.h"

#include "platform/platform.h"
#include "services/core/interruptible_wait.h"
#include "services/logging/log_categories.h"
#include "services/core/next_emission.h"
#include "services/tunnel/tunnel_identity.h"
#include "services/core/user_facing_error.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>

namespace tavrine {

namespace {

const QString kNotFoundMessage = QStringLiteral("usque.exe not found next to tavrine.exe");
const QString kConfigFolderName = QStringLiteral("Tavrine");
const QString kConfigFileName = QStringLiteral("usque.json");
const QString kLogFileName = QStringLiteral("usque.log");
const QString kRecordFileName = QStringLiteral("usque-client.json");

// The log is checked this often while a client runs; it grows by a few lines a minute.
constexpr std::chrono::minutes kLogBoundInterval{1};

QString registrationFailure(const QString &detail)
{
    return QStringLiteral("WARP MASQUE registration failed: ") + detail;
}

// Appends decoded output, keeping only the newest `limit` characters.
void appendBounded(QString &buffer, QStringDecoder &decoder, const QByteArray &bytes, qsizetype limit)
{
    buffer += decoder.decode(bytes);
    if (buffer.size() > limit)
        buffer = buffer.right(limit);
}

QString timeLimitText(std::chrono::milliseconds limit)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return QStringLiteral("no answer within %1 seconds").arg(seconds);
}

} // namespace

UsqueService::UsqueService(QObject *parent, UsqueTiming timing, QString applicationFolder)
    : TunnelClient(parent)
    , m_timing(timing)
    , m_applicationFolder(std::move(applicationFolder))
{
    m_logBoundTimer.setInterval(kLogBoundInterval);
    QObject::connect(&m_logBoundTimer, &QTimer::timeout, this, [this] { clientLog().keepBounded(); });
}

UsqueService::~UsqueService()
{
    m_destroying = true;
    if (m_registration) {
        // Ended here rather than by QProcess's destructor, which would warn; its waiter resumes
        // now and gives up.
        m_registration->kill();
        m_registration->waitForFinished();
    }
    if (m_client && m_client->child) {
        // Deleting the QProcess would kill the client; it is let go instead. Its output goes to
        // its own log file, so it runs on after the application has ended.
        m_client->child->disconnect(this);
        m_client->child->setParent(nullptr);
        // Kept reachable (never destroyed, never used) so that a leak check at exit does not
        // count the let-go process as lost memory.
        static auto *letGo = new QList<QProcess *>;
        letGo->append(m_client->child.data());
    }
    // A client that was being stopped is ended now, as it was asked to.
    for (auto *stopping : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        stopping->disconnect(this);
        stopping->kill();
        stopping->waitForFinished();
    }
}

std::optional<QString> UsqueService::findBinary()
{
    if (m_executablePath)
        return m_executablePath;
    const auto folder = m_applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_applicationFolder;
    const auto besideApp = QDir::toNativeSeparators(QDir(folder).filePath(platform::tunnelClientFileName()));
    if (QFileInfo::exists(besideApp)) {
        m_executablePath = besideApp;
        return m_executablePath;
    }
    if (auto onPath = platform::findOnSearchPath(platform::tunnelClientFileName())) {
        m_executablePath = *onPath;
        return m_executablePath;
    }
    return std::nullopt; // not cached: the next call searches again
}

QString UsqueService::configPath()
{
    if (m_configPath)
        return *m_configPath;
    const auto folder = QDir(platform::userDataBaseFolder()).filePath(kConfigFolderName);
    platform::makePrivateFolder(folder);
    m_configPath = QDir::toNativeSeparators(QDir(folder).filePath(kConfigFileName));
    return *m_configPath;
}

QString UsqueService::logPath()
{
    return QDir::toNativeSeparators(QFileInfo(configPath()).dir().filePath(kLogFileName));
}

ClientRecordFile UsqueService::recordFile()
{
    return ClientRecordFile(QFileInfo(configPath()).dir().filePath(kRecordFileName));
}

bool UsqueService::hasIdentity()
{
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return holdsPrivateKey(file.readAll());
}

QCoro::Task<> UsqueService::ensureRegistered()
{
    if (hasIdentity() || m_registering)
        co_return;
    const auto executable = findBinary();
    if (!executable)
        throw DriverException(kNotFoundMessage);
    if (!m_starting)
        m_abortRequested = false; // a registration of its own, ahead of a start
    m_registering = true;
    QPointer self(this);
    try {
        co_await runRegistration(*executable);
    } catch (...) {
        if (self)
            m_registering = false;
        throw;
    }
    if (self)
        m_registering = false;
}

QCoro::Task<> UsqueService::runRegistration(QString executable)
{
    // Owned by this object so that abortStart() (or the end of the application) can stop it.
    auto *process = new QProcess(this);
    m_registration = process;
    QString output;
    QString errors;
    QStringDecoder outputDecoder(QStringDecoder::Utf8);
    QStringDecoder errorDecoder(QStringDecoder::Utf8);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [&] {
        appendBounded(output, outputDecoder, process->readAllStandardOutput(), kRegistrationOutputLimit);
    });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [&] {
        appendBounded(errors, errorDecoder, process->readAllStandardError(), kRegistrationOutputLimit);
    });
    process->start(executable, {QStringLiteral("register"), QStringLiteral("-c"), configPath(), QStringLiteral("-a"),
                                QStringLiteral("-n"), QStringLiteral("Tavrine"), QStringLiteral("-m"),
                                QStringLiteral("PC")});
    // The system tells at once whether the client could be started.
    if (!process->waitForStarted()) {
        const auto systemText = process->errorString();
        process->deleteLater();
        throw DriverException(registrationFailure(systemText));
    }

    QPointer self(this);
    QPointer guard(process);
    // Woken inside the finished signal: QCoro's process awaiter resumes through a queued call
    // to the process, which never comes when the destructor ends and deletes the process
    // first, and the waiting coroutines would never end.
    NextEmission finished(process, &QProcess::finished);
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, process, [&timedOut, process] {
        timedOut = true;
        process->kill();
    });
    limit.start(m_timing.registrationLimit);
    co_await finished;
    const bool ended = !timedOut;
    if (!self || !guard || m_destroying)
        throw StartAborted(); // the application is ending
    appendBounded(output, outputDecoder, process->readAllStandardOutput(), kRegistrationOutputLimit);
    appendBounded(errors, errorDecoder, process->readAllStandardError(), kRegistrationOutputLimit);
    const bool succeeded = ended && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->disconnect();
    process->deleteLater();
    if (m_abortRequested)
        throw StartAborted();
    if (succeeded && hasIdentity())
        co_return;
    if (!ended) {
        // Said in words: an empty text after the colon would leave the user guessing.
        throw DriverException(registrationFailure(timeLimitText(m_timing.registrationLimit)));
    }
    throw DriverException(registrationFailure(errors.isEmpty() ? output : errors));
}

QCoro::Task<> UsqueService::connect()
{
    if (m_client || m_starting)
        co_return; // never a second client from this driver
    const auto executable = findBinary();
    if (!executable)
        throw DriverException(kNotFoundMessage);

    m_starting = true;
    m_abortRequested = false;
    QPointer self(this);
    const auto finishStart = [&self, this] {
        if (self)
            m_starting = false;
    };
    try {
        co_await ensureRegistered();
    } catch (...) {
        finishStart();
        throw;
    }
    if (!self)
        throw StartAborted(); // the application is ending
    if (m_abortRequested) {
        finishStart();
        throw StartAborted();
    }

    QProcess *child = nullptr;
    // The client runs where the kill switch's block lets its own packets out to its peer; the
    // block may be up already, or come up while it runs.
    platform::TunnelClientConfinement confinement;
    try {
        child = startClient(*executable, confinement);
    } catch (...) {
        finishStart();
        throw;
    }
    if (m_abortRequested) {
        finishStart();
        throw StartAborted(); // whoever called it off stops the client
    }

    InterruptibleWait grace(m_timing.gracePeriod);
    m_grace = &grace;
    co_await grace.untilEnded();
    if (!self)
        throw StartAborted(); // the application is ending
    finishStart();
    if (grace.interrupted())
        throw StartAborted(); // whoever called it off stops the client
    if (m_client && m_client->child == child) {
        Q_EMIT clientStarted();
        co_return;
    }

    const auto errorText = clientLog().textSince(m_runLogOffset).trimmed();
    if (m_lastExitCode == 1 && errorText.contains(QLatin1String("root/administrator")))
        throw DriverException(QStringLiteral("MASQUE TUN requires administrator. Run Tavrine as admin."));
    auto message = QStringLiteral("usque exited early (code %1)")
                       .arg(m_lastExitCode ? QString::number(*m_lastExitCode) : QStringLiteral("null"));
    if (!errorText.isEmpty())
        message += QStringLiteral(": ") + errorText;
    throw DriverException(message);
}

QProcess *UsqueService::startClient(const QString &executable, platform::TunnelClientConfinement &confinement)
{
    auto *child = new QProcess(this);
    child->setProgram(executable);
    child->setArguments({QStringLiteral("run"), QStringLiteral("-c"), configPath()});
    // The client's output goes to its own file, never through our pipes: it may outlive us.
    m_runLogOffset = clientLog().beginRun();
    child->setStandardOutputFile(QProcess::nullDevice());
    child->setStandardInputFile(QProcess::nullDevice());
    platform::prepareTunnelClientProcess(*child, logPath());
    confinement.prepare(*child);
    m_lastExitCode = std::nullopt;
    watch(child);
    // The system tells at once whether the client could be started.
    child->start();
    if (!child->waitForStarted()) {
        const auto systemText = child->errorString();
        child->disconnect(this);
        child->deleteLater();
        throw ProcessStartException(systemText);
    }

    ClientRecord record;
    const auto pid = child->processId();
    const auto details = platform::processDetails(pid);
    record.process = details ? details->identity : platform::ProcessIdentity{pid, 0};
    record.executable = executable;
    record.configuration = configPath();
    m_client = HeldClient{record, child};
    if (!recordFile().write(record))
        qCWarning(lcTunnel) << "could not keep the record of the tunnel client; it will not be found after a restart";
    m_logBoundTimer.start();
    return child;
}

void UsqueService::watch(QProcess *child)
{
    QObject::connect(child, &QProcess::finished, this, [this, child](int exitCode, QProcess::ExitStatus) {
        m_lastExitCode = exitCode;
        if (m_client && m_client->child == child)
            forgetClient(); // a newer client is left alone
        Q_EMIT clientExited(exitCode);
        child->deleteLater();
    });
}

void UsqueService::forgetClient()
{
    m_client.reset();
    m_logBoundTimer.stop();
    recordFile().remove();
}

bool UsqueService::clientRuns() const
{
    if (!m_client)
        return false;
    if (m_client->child)
        return m_client->child->state() != QProcess::NotRunning;
    return platform::isProcessAlive(m_client->record.process);
}

bool UsqueService::isConnected()
{
    if (clientRuns())
        return true;
    if (m_client && !m_client->child)
        forgetClient(); // an adopted client has gone: nothing of ours runs any more
    return false;
}

std::optional<platform::ProcessIdentity> UsqueService::clientProcess() const
{
    if (!m_client)
        return std::nullopt;
    return m_client->record.process;
}

void UsqueService::setClientNotes(const QJsonObject &notes)
{
    if (!m_client)
        return;
    m_client->record.notes = notes;
    recordFile().write(m_client->record);
}

void UsqueService::abortStart()
{
    if (!m_starting && !m_registering)
        return;
    m_abortRequested = true;
    if (m_registration)
        m_registration->kill(); // its waiter resumes and reports the abort
    if (m_grace)
        m_grace->interrupt();
}

QCoro::Task<> UsqueService::disconnect()
{
    abortStart();
    auto client = std::exchange(m_client, std::nullopt);
    if (!client)
        co_return; // nothing of ours runs: nothing is stopped
    m_logBoundTimer.stop();
    co_await stop(std::move(*client));
}

QCoro::Task<> UsqueService::stop(HeldClient client)
{
    const auto process = client.record.process;
    const auto runs = [&client, process] {
        if (client.child)
            return client.child->state() != QProcess::NotRunning;
        return platform::isProcessAlive(process);
    };
    QPointer self(this);
    const auto settleWait = m_timing.settleWait;
    if (runs())
        platform::requestProcessStop(process);
    co_await QCoro::sleepFor(m_timing.terminateWait);
    if (!self)
        co_return; // the destructor has ended what was being stopped; the record stays for the next start
    if (runs()) {
        if (client.child)
            client.child->kill();
        else
            platform::killProcess(process);
    }
    co_await QCoro::sleepFor(settleWait);
    // Only now: an application that dies mid-stop still finds the record at its next start.
    if (self && !m_client)
        recordFile().remove();
}

bool UsqueService::adoptRunningClient()
{
    if (m_client)
        return true;
    auto file = recordFile();
    const auto record = file.read();
    if (!record) {
        file.remove();
        return false;
    }
    const auto details = platform::processDetails(record->process.pid);
    if (!details || !record->describes(*details) || record->configuration != configPath()) {
        qCInfo(lcTunnel) << "the recorded tunnel client is gone or not ours; its record is dropped";
        file.remove();
        return false;
    }
    m_client = HeldClient{*record, nullptr};
    m_logBoundTimer.start();
    return true;
}

} // namespace tavrine
