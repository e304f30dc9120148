#pragma once

// The one way this application runs an external command to completion. Output is decoded
// by platform::decodeCommandOutput (UTF-8; on Windows the OEM code page for text that is not). A command that cannot be started reports `started == false` and the system's
// error text instead of throwing, so callers decide what "cannot run" means for them.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

namespace tavrine::platform {

struct CommandResult
{
    bool started = false;
    bool finished = false; // false when it crashed or ran past its time limit
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
    QString errorText; // the system's text when it could not be started

    bool succeeded() const { return started && finished && exitCode == 0; }
};

// Long enough for any of the small commands we run; a hung command must not hold us for ever.
inline constexpr std::chrono::milliseconds kCommandTimeout{30000};

// Blocks the calling thread until the command ends. Only for the few look-ups that are
// meant to be synchronous (search path, process table).
CommandResult runCommandBlocking(const QString &program, const QStringList &arguments,
                                 std::chrono::milliseconds timeout = kCommandTimeout);

// Runs the command without blocking the event loop.
[[nodiscard]] QCoro::Task<CommandResult> runCommand(QString program, QStringList arguments,
                                                    std::chrono::milliseconds timeout = kCommandTimeout);

} // namespace tavrine::platform
