#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace tavrine::platform {

namespace {

// The kernel keeps at most 15 characters of a process name in /proc/<pid>/comm.
constexpr qsizetype kCommLength = 15;

bool ownedByCurrentUser(const QString &procEntry)
{
    return QFileInfo(procEntry).ownerId() == ::getuid();
}

// Process ids whose name equals `fileName`; with `currentUserOnly`, only this user's.
QList<pid_t> processesNamed(const QString &fileName, bool currentUserOnly)
{
    const auto wanted = fileName.left(kCommLength);
    QList<pid_t> pids;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const auto &entry : entries) {
        bool isPid = false;
        const auto pid = entry.toInt(&isPid);
        if (!isPid || pid == ::getpid())
            continue;
        const auto procEntry = QStringLiteral("/proc/") + entry;
        QFile comm(procEntry + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // the process ended while we looked
        if (QString::fromUtf8(comm.readAll()).trimmed() != wanted)
            continue;
        if (currentUserOnly && !ownedByCurrentUser(procEntry))
            continue;
        pids.append(pid);
    }
    return pids;
}

} // namespace

QString platformName()
{
    return QStringLiteral("linux");
}

QString tunnelClientFileName()
{
    return QStringLiteral("usque");
}

std::optional<QString> findOnSearchPath(const QString &fileName)
{
    const auto found = QStandardPaths::findExecutable(fileName);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

bool isProcessRunning(const QString &fileName)
{
    return !processesNamed(fileName, false).isEmpty();
}

QCoro::Task<> killProcessesNamed(const QString &fileName)
{
    for (const auto pid : processesNamed(fileName, true))
        ::kill(pid, SIGKILL);
    co_return;
}

QString userDataBaseFolder()
{
    const auto xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty())
        return xdg;
    const auto home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home + QStringLiteral("/.local/share");
    return QDir::currentPath();
}

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList networkInterfaceNames()
{
    return QDir(QStringLiteral("/sys/class/net")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

std::optional<InterfaceCounters> interfaceCounters(const QString &name)
{
    const auto read = [&name](const char *counter) -> std::optional<qint64> {
        QFile file(QStringLiteral("/sys/class/net/%1/statistics/%2").arg(name, QLatin1String(counter)));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        bool ok = false;
        const auto value = file.readAll().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    };
    const auto sent = read("tx_bytes");
    const auto received = read("rx_bytes");
    if (!sent || !received)
        return std::nullopt;
    return InterfaceCounters{*sent, *received};
}

QString machineUniqueId()
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

} // namespace tavrine::platform
