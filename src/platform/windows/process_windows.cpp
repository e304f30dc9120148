// The process part of the Windows side: our own tunnel client, known by pid and creation time.
// The Win32 calls live in win32_system.cpp; this file only converts between Qt and them.

#include "platform/platform.h"

#include "platform/windows/win32_system.h"

#include <QDir>
#include <QProcess>

namespace tavrine::platform {

namespace {

// Windows process ids are 32-bit; anything outside that range names no process.
std::optional<std::uint32_t> windowsPid(qint64 pid)
{
    if (pid <= 0 || pid > qint64(UINT32_MAX))
        return std::nullopt;
    return std::uint32_t(pid);
}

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

void prepareTunnelClientProcess(QProcess &process)
{
    // Its own process group, so that requestProcessStop's Ctrl+Break reaches the client (and
    // whatever it starts) and nothing else. QProcess adds CREATE_NO_WINDOW itself when this
    // window program has no console, which gives the client a console without a window.
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= win32::kTunnelClientCreationFlags;
    });
}

} // namespace tavrine::platform
