#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <chrono>
#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace tavrine::platform {

namespace {

// A process's state letter and start time from /proc/<pid>/stat. The command name (field 2)
// is in parentheses and may itself hold spaces and parentheses, so fields are counted after
// the last closing one.
struct StatFields
{
    char state = 0;
    quint64 startTime = 0;
};

std::optional<StatFields> readStat(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto text = stat.readAll();
    const auto nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // Fields from the third on: state, ppid, ..., the start time is the 22nd field overall.
    const auto fields = text.mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype kStateIndex = 0;     // field 3
    constexpr qsizetype kStartTimeIndex = 19; // field 22
    if (fields.size() <= kStartTimeIndex || fields[kStateIndex].size() != 1)
        return std::nullopt;
    bool ok = false;
    const auto startTime = fields[kStartTimeIndex].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return StatFields{fields[kStateIndex].at(0), startTime};
}

bool isGone(char state)
{
    return state == 'Z' || state == 'X'; // a zombie has ended; only its exit status is left
}

// Sends a signal to exactly this process. A pidfd pins the process while its start time is
// checked, so a pid reused in between can never receive it.
bool signalExactly(const ProcessIdentity &process, int signal)
{
    if (process.pid <= 0)
        return false;
    const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(process.pid), 0));
    if (pidfd < 0)
        return false;
    bool sent = false;
    if (isProcessAlive(process))
        sent = ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
    ::close(pidfd);
    return sent;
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

namespace {
constexpr int kExecSettleAttempts = 50;
constexpr std::chrono::microseconds kExecSettlePause{1000};
}

std::optional<ProcessDetails> processDetails(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const auto stat = readStat(pid);
    if (!stat || isGone(stat->state))
        return std::nullopt;
    const auto procEntry = QStringLiteral("/proc/%1").arg(pid);
    // Only readable for our own processes (or as root): anyone else's is none of ours.
    const auto executable = QFile::symLinkTarget(procEntry + QStringLiteral("/exe"));
    if (executable.isEmpty())
        return std::nullopt;
    // A process caught inside exec already shows its new executable but not yet its arguments
    // (the kernel sets them up last); such a read comes back empty, never for a settled process.
    QByteArray commandLineBytes;
    for (int attempt = 0; attempt < kExecSettleAttempts && commandLineBytes.isEmpty(); ++attempt) {
        if (attempt > 0)
            usleep(kExecSettlePause.count());
        QFile commandLine(procEntry + QStringLiteral("/cmdline"));
        if (!commandLine.open(QIODevice::ReadOnly))
            break;
        commandLineBytes = commandLine.readAll();
    }
    QStringList arguments;
    {
        auto parts = commandLineBytes.split('\0');
        if (!parts.isEmpty() && parts.last().isEmpty())
            parts.removeLast();
        for (qsizetype i = 1; i < parts.size(); ++i)
            arguments.append(QFile::decodeName(parts[i]));
    }
    // The process may have ended while we read; its start time says whether it is still the same.
    const auto again = readStat(pid);
    if (!again || isGone(again->state) || again->startTime != stat->startTime)
        return std::nullopt;
    return ProcessDetails{ProcessIdentity{pid, stat->startTime}, executable, arguments};
}

bool isProcessAlive(const ProcessIdentity &process)
{
    if (process.pid <= 0)
        return false;
    const auto stat = readStat(process.pid);
    return stat && !isGone(stat->state) && stat->startTime == process.startTime;
}

bool requestProcessStop(const ProcessIdentity &process)
{
    return signalExactly(process, SIGTERM);
}

bool killProcess(const ProcessIdentity &process)
{
    return signalExactly(process, SIGKILL);
}

void prepareTunnelClientProcess(QProcess &process, const QString &errorLogPath)
{
    // SIGTERM reaches the client wherever it runs; Qt opens the log with O_APPEND.
    process.setStandardErrorFile(errorLogPath, QIODevice::Append);
}

void useParentConsole()
{
}

QString warpCliProgram()
{
    return QStringLiteral("warp-cli");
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

Qt::CaseSensitivity filePathCaseSensitivity()
{
    return Qt::CaseSensitive;
}

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<NetworkInterface> networkInterfaces()
{
    QList<NetworkInterface> interfaces;
    const auto names = QDir(QStringLiteral("/sys/class/net")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const auto &name : names)
        interfaces.append(NetworkInterface{name, name});
    return interfaces;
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

std::optional<QString> tunnelInterfaceLabel()
{
    return std::nullopt;
}

std::optional<QString> tunnelInterfaceHeldBy(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const auto process = QStringLiteral("/proc/%1").arg(pid);
    const auto descriptors = QDir(process + QStringLiteral("/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const auto &descriptor : descriptors) {
        if (QFile::symLinkTarget(process + QStringLiteral("/fd/") + descriptor) != QLatin1String("/dev/net/tun"))
            continue;
        // The TUN driver names the interface a descriptor is attached to: "iff:\t<name>".
        QFile info(process + QStringLiteral("/fdinfo/") + descriptor);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const auto lines = info.readAll().split('\n'); // a /proc file reports no size: read whole
        for (const auto &line : lines) {
            if (line.startsWith("iff:")) {
                const auto name = QString::fromLocal8Bit(line.mid(4).trimmed());
                if (!name.isEmpty() && QFileInfo::exists(QStringLiteral("/sys/class/net/") + name))
                    return name;
            }
        }
    }
    return std::nullopt;
}

QString decodeCommandOutput(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

bool credentialKeysAreShared()
{
    return false;
}

QString machineUniqueId()
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

} // namespace tavrine::platform
