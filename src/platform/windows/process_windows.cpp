// The process part of the Windows side: our own tunnel client, known by pid and creation time.
// The Win32 calls live in win32_system.cpp; this file only converts between Qt and them.

#include "platform/platform.h"

#include "platform/windows/win32_system.h"

#include <QDir>
#include <QProcess>

#include <memory>

namespace tavrine::platform {

namespace {

// Windows process ids are 32-bit; anything outside that range names no process.
std::optional<std::uint32_t> windowsPid(qint64 pid)
{
    if (pid <= 0 || pid > qint64(UINT32_MAX))
        return std::nullopt;
    return std::uint32_t(pid);
}

// The log's handle for the client, closed when the last holder lets go or on request.
class InheritableLog
{
public:
    explicit InheritableLog(HANDLE handle) : m_handle(handle) {}
    ~InheritableLog() { close(); }
    InheritableLog(const InheritableLog &) = delete;
    InheritableLog &operator=(const InheritableLog &) = delete;

    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return m_handle; }
    void close()
    {
        if (isOpen())
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

} // namespace

std::optional<ProcessDetails> processDetails(qint64 pid)
{
    const auto id = windowsPid(pid);
    if (!id)
        return std::nullopt;
    const auto record = win32::runningProcess(*id);
    if (!record)
        return std::nullopt;
    ProcessDetails details;
    details.identity = ProcessIdentity{pid, record->creationTime};
    details.executablePath = QDir::toNativeSeparators(QString::fromStdWString(record->imagePath));
    // No arguments: Windows keeps another process's command line only inside that process's
    // memory (its PEB), with no documented call to read it. What tells our client apart here is
    // the pid with its creation time and the executable's full path.
    return details;
}

bool isProcessAlive(const ProcessIdentity &process)
{
    const auto id = windowsPid(process.pid);
    return id && win32::processIsRunning(*id, process.startTime);
}

bool requestProcessStop(const ProcessIdentity &process)
{
    const auto id = windowsPid(process.pid);
    return id && win32::sendBreakToConsoleProcess(*id, process.startTime);
}

bool killProcess(const ProcessIdentity &process)
{
    const auto id = windowsPid(process.pid);
    return id && win32::terminateProcess(*id, process.startTime);
}

void prepareTunnelClientProcess(QProcess &process, const QString &errorLogPath)
{
    // The error output goes to the log through a handle of ours that may only append: Qt's own
    // redirection opens the file for writing and moves to its end once, so after the log is
    // emptied in place the client would write on at its old offset and the file would be
    // padded with zeros up to there. Should the handle not open, Qt's redirection it is.
    auto log = std::make_shared<InheritableLog>(win32::openForAppending(QDir::toNativeSeparators(errorLogPath).toStdWString(),
                                                                        true));
    if (log->isOpen())
        process.setStandardErrorFile(QProcess::nullDevice()); // replaced by ours below
    else
        process.setStandardErrorFile(errorLogPath, QIODevice::Append);

    // Its own process group, so that requestProcessStop's Ctrl+Break reaches the client (and
    // whatever it starts) and nothing else. QProcess adds CREATE_NO_WINDOW itself when this
    // window program has no console, which gives the client a console without a window.
    process.setCreateProcessArgumentsModifier([log](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= win32::kTunnelClientCreationFlags;
        if (log->isOpen())
            arguments->startupInfo->hStdError = log->handle();
    });
    // Once the client holds its own copy (or could not be started), ours is closed, so that no
    // process started later inherits it.
    QObject::connect(&process, &QProcess::stateChanged, &process, [log](QProcess::ProcessState state) {
        if (state != QProcess::Starting)
            log->close();
    });
}

} // namespace tavrine::platform
