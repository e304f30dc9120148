/*
 * Runs the tunnel client as a child process and turns its life into awaitable calls and signals.
 * connect() finds the executable, awaits ensureRegistered(), starts the client and, after a grace
 * period, judges from m_process whether it survived. The handlers set up by watch() clear
 * m_process on exit and record the exit code and error text that connect() then reports. The
 * coroutines hold a QPointer to the object because it can be destroyed while they wait.
 */
#include "services/usque_service.h"

#include "platform/command_runner.h"
#include "platform/platform.h"
#include "services/tunnel_identity.h"
#include "services/user_facing_error.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavrine {

namespace {

const QString kNotFoundMessage = QStringLiteral("usque.exe not found next to tavrine.exe");
const QString kConfigFolderName = QStringLiteral("Tavrine");
const QString kConfigFileName = QStringLiteral("usque.json");

QString registrationFailure(const QString &detail)
{
    return QStringLiteral("WARP MASQUE registration failed: ") + detail;
}

} // namespace

UsqueService::UsqueService(QObject *parent, UsqueTiming timing, QString applicationFolder)
    : QObject(parent)
    , m_timing(timing)
    , m_applicationFolder(std::move(applicationFolder))
{
}

// Only a client still held in m_process is let go. One that disconnect() is already stopping has
// left m_process but is still a child object, so it is deleted, and thereby killed, with this
// service.
UsqueService::~UsqueService()
{
    if (m_process) {
        // Deleting the QProcess would kill the client; it is let go instead and lives on
        // until the application's own process ends.
        m_process->disconnect(this);
        m_process->setParent(nullptr);
    }
}

std::optional<QString> UsqueService::findBinary()
{
    // A path once found is kept for the life of the object and not checked against the disk again.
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
    // Done before the path is cached, so whoever receives the path, the client included, can
    // expect the folder to have been set up.
    platform::makePrivateFolder(folder);
    m_configPath = QDir::toNativeSeparators(QDir(folder).filePath(kConfigFileName));
    return *m_configPath;
}

bool UsqueService::hasIdentity()
{
    // The file is read afresh on each call, which lets ensureRegistered() see what the client has
    // just written. A missing or unreadable file counts as no identity.
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return holdsPrivateKey(file.readAll());
}

QCoro::Task<> UsqueService::ensureRegistered()
{
    if (hasIdentity() || m_registering)
        co_return;
    m_registering = true;
    const auto executable = findBinary();
    if (!executable) {
        m_registering = false;
        throw DriverException(kNotFoundMessage);
    }
    const QStringList arguments{QStringLiteral("register"), QStringLiteral("-c"), configPath(),
                                QStringLiteral("-a"), QStringLiteral("-n"), QStringLiteral("Tavrine"),
                                QStringLiteral("-m"), QStringLiteral("PC")};
    // The object may be gone when the command ends; m_registering may be touched only if it still
    // exists.
    QPointer self(this);
    const auto result = co_await platform::runCommand(*executable, arguments, m_timing.registrationLimit);
    if (!self)
        co_return;
    m_registering = false;
    // A good exit code alone is not enough: the file must now hold a key, otherwise the command's
    // output is reported as a failure.
    if (result.succeeded() && hasIdentity())
        co_return;
    if (!result.started)
        throw DriverException(registrationFailure(result.errorText));
    throw DriverException(registrationFailure(result.standardError.isEmpty() ? result.standardOutput
                                                                             : result.standardError));
}

QCoro::Task<> UsqueService::connect()
{
    if (m_process)
        co_return; // never a second client from this driver
    // Checked here as well as in ensureRegistered(), which returns before its own search when an
    // identity already exists.
    const auto executable = findBinary();
    if (!executable)
        throw DriverException(kNotFoundMessage);

    QPointer self(this);
    co_await ensureRegistered();
    // Registration can take up to two minutes by default, and another connect() may have started a
    // client meanwhile.
    if (!self || m_process)
        co_return;

    auto *child = new QProcess(this);
    child->setProgram(*executable);
    child->setArguments({QStringLiteral("run"), QStringLiteral("-c"), configPath()});
    // The handlers must be in place before start(), so that no early output or exit is missed.
    watch(child);
    m_process = child;
    QPointer<QProcess> started(child);
    // The system tells at once whether the client could be started.
    child->start();
    // A process that never started emits no finished signal, so the cleanup done in watch() has to
    // be done here. The error text is read before the object is given up.
    if (!child->waitForStarted()) {
        const auto systemText = child->errorString();
        if (m_process == child)
            m_process = nullptr;
        child->deleteLater();
        throw ProcessStartException(systemText);
    }

    co_await QCoro::sleepFor(m_timing.gracePeriod);
    if (!self)
        co_return;
    // The finished handler clears m_process when the client dies, so a pointer that still equals
    // this child means it outlived the grace period.
    if (m_process && m_process == started) {
        Q_EMIT clientStarted();
        co_return;
    }

    const auto errorText = m_errorBuffer.trimmed();
    if (m_lastExitCode == 1 && errorText.contains(QLatin1String("root/administrator")))
        throw DriverException(QStringLiteral("MASQUE TUN requires administrator. Run Tavrine as admin."));
    // The code reads "null" when no exit has been recorded, for example when disconnect() released
    // the client and it has not ended yet.
    auto message = QStringLiteral("usque exited early (code %1)")
                       .arg(m_lastExitCode ? QString::number(*m_lastExitCode) : QStringLiteral("null"));
    if (!errorText.isEmpty())
        message += QStringLiteral(": ") + errorText;
    throw DriverException(message);
}

void UsqueService::watch(QProcess *child)
{
    // Exit code, text and decoder state of the previous run are dropped, so connect() cannot
    // report them for this one.
    m_lastExitCode = std::nullopt;
    m_errorBuffer.clear();
    m_errorDecoder.resetState();

    QObject::connect(child, &QProcess::readyReadStandardError, this, [this, child] {
        // The decoder keeps state between reads: a two-byte UTF-8 character split over two chunks
        // is completed by the second. With 7,990 characters held, 20 more make 8,010, which
        // empties the whole buffer; exactly 8,000 would stay.
        m_errorBuffer += m_errorDecoder.decode(child->readAllStandardError());
        if (m_errorBuffer.size() > kErrorBufferLimit)
            m_errorBuffer.clear();
    });
    // Drained so the client never blocks on a full pipe; nothing in it is used.
    QObject::connect(child, &QProcess::readyReadStandardOutput, child, [child] { child->readAllStandardOutput(); });
    QObject::connect(child, &QProcess::finished, this, [this, child](int exitCode, QProcess::ExitStatus) {
        m_errorBuffer += m_errorDecoder.decode(child->readAllStandardError());
        m_lastExitCode = exitCode;
        if (m_process == child)
            m_process = nullptr; // a newer client is left alone
        Q_EMIT clientExited(exitCode);
        child->deleteLater();
    });
}

bool UsqueService::isConnected()
{
    if (m_process)
        return true;
    // Without a child of its own the service goes by process name, so a client started elsewhere
    // also counts as connected.
    return platform::isProcessRunning(platform::tunnelClientFileName());
}

QCoro::Task<> UsqueService::disconnect()
{
    QPointer<QProcess> child = m_process;
    // Cleared before the waits, so a connect() still in its grace period does not take the ending
    // client for a running one.
    m_process = nullptr;
    if (!child)
        co_return; // nothing of ours runs: kill nothing, not even by name

    QPointer self(this);
    // This is only a request, which a console program on Windows may ignore; kill() follows if the
    // process still runs after the wait. The QPointer turns null if the finished handler's
    // deleteLater() has taken effect by then.
    child->terminate();
    co_await QCoro::sleepFor(m_timing.terminateWait);
    if (!self)
        co_return;
    if (child && child->state() != QProcess::NotRunning)
        child->kill();
    co_await platform::killProcessesNamed(platform::tunnelClientFileName());
    co_await QCoro::sleepFor(m_timing.settleWait);
}

} // namespace tavrine
