/*
 * Looks up and ends processes by image name through two console commands, the lookup blocking its
 * caller and the kill being awaited.
 */
#include "platform/windows_commands.h"

#include "platform/command_runner.h"

namespace tavrine::platform::windows_commands {

QStringList tasklistArguments(const QString &imageName)
{
    return {QStringLiteral("/FI"), QStringLiteral("IMAGENAME eq %1").arg(imageName), QStringLiteral("/NH")};
}

QStringList taskkillArguments(const QString &imageName)
{
    return {QStringLiteral("/IM"), imageName, QStringLiteral("/F")};
}

bool tasklistShows(const QString &imageName)
{
    const auto result = runCommandBlocking(QStringLiteral("tasklist"), tasklistArguments(imageName));
    // When nothing matches, tasklist still starts and prints a notice, so the output is searched
    // for the name, case-sensitively.
    return result.started && result.standardOutput.contains(imageName);
}

QCoro::Task<> taskkill(QString imageName)
{
    co_await runCommand(QStringLiteral("taskkill"), taskkillArguments(imageName));
}

} // namespace tavrine::platform::windows_commands
