#include "platform/windows_commands.h"

#include "platform/command_runner.h"

#include <QDir>

namespace tavrine::platform::windows_commands {

QStringList whereArguments(const QString &name)
{
    return {name};
}

QStringList tasklistArguments(const QString &imageName)
{
    return {QStringLiteral("/FI"), QStringLiteral("IMAGENAME eq %1").arg(imageName), QStringLiteral("/NH")};
}

QStringList taskkillArguments(const QString &imageName)
{
    return {QStringLiteral("/IM"), imageName, QStringLiteral("/F")};
}

std::optional<QString> firstPathFromWhere(int exitCode, const QString &standardOutput)
{
    if (exitCode != 0)
        return std::nullopt;
    const auto lines = standardOutput.split(QLatin1Char('\n'));
    for (const auto &line : lines) {
        const auto trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

std::optional<QString> where(const QString &name)
{
    const auto result = runCommandBlocking(QStringLiteral("where"), whereArguments(name));
    if (!result.started || !result.finished)
        return std::nullopt;
    return firstPathFromWhere(result.exitCode, result.standardOutput);
}

bool tasklistShows(const QString &imageName)
{
    const auto result = runCommandBlocking(QStringLiteral("tasklist"), tasklistArguments(imageName));
    return result.started && result.standardOutput.contains(imageName);
}

QCoro::Task<> taskkill(QString imageName)
{
    co_await runCommand(QStringLiteral("taskkill"), taskkillArguments(imageName));
}

QString localAppDataBase()
{
    for (const char *variable : {"LOCALAPPDATA", "USERPROFILE"}) {
        const auto value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QDir::currentPath();
}

} // namespace tavrine::platform::windows_commands
