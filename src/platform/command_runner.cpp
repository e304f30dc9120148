#include "platform/command_runner.h"

#include "platform/platform.h"

#include <QCoro/QCoroProcess>
#include <QProcess>

#include <memory>

namespace tavrine::platform {

namespace {

void collect(QProcess &process, CommandResult &result)
{
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.standardOutput = decodeCommandOutput(process.readAllStandardOutput());
    result.standardError = decodeCommandOutput(process.readAllStandardError());
}

} // namespace

CommandResult runCommandBlocking(const QString &program, const QStringList &arguments,
                                 std::chrono::milliseconds timeout)
{
    CommandResult result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(int(timeout.count()))) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished();
        result.errorText = process.errorString();
        return result;
    }
    collect(process, result);
    return result;
}

QCoro::Task<CommandResult> runCommand(QString program, QStringList arguments,
                                      std::chrono::milliseconds timeout)
{
    CommandResult result;
    // Owned by this frame; the awaits below are bounded, so the frame always resumes.
    auto process = std::make_unique<QProcess>();
    // Starting is quick (the system reports at once whether the program could be run), so it
    // is waited for directly; awaiting it would only notice a start that failed at the time limit.
    process->start(program, arguments, QIODevice::ReadOnly);
    if (!process->waitForStarted(int(timeout.count()))) {
        result.errorText = process->errorString();
        co_return result;
    }
    result.started = true;
    if (!co_await qCoro(*process).waitForFinished(timeout)) {
        process->kill();
        process->waitForFinished();
        result.errorText = process->errorString();
        co_return result;
    }
    collect(*process, result);
    co_return result;
}

} // namespace tavrine::platform
