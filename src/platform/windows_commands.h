#pragma once

// The Windows command lines the application relies on (`where`, `tasklist`, `taskkill`)
// and how their output is read. Built on every system so the argument lists and the
// parsing are tested everywhere; only the Windows side of the platform layer calls them.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrine::platform::windows_commands {

QStringList whereArguments(const QString &name);
QStringList tasklistArguments(const QString &imageName);
QStringList taskkillArguments(const QString &imageName);

// First non-empty trimmed line of `where` output, when `where` ran and exited with 0.
std::optional<QString> firstPathFromWhere(int exitCode, const QString &standardOutput);

// Runs `where name` synchronously.
std::optional<QString> where(const QString &name);

// Runs `tasklist` filtered by image name synchronously; a run that fails counts as "not running".
bool tasklistShows(const QString &imageName);

// Runs `taskkill /IM name /F` and waits for it; its outcome is ignored.
[[nodiscard]] QCoro::Task<> taskkill(QString imageName);

// LOCALAPPDATA, then USERPROFILE, then the working folder.
QString localAppDataBase();

} // namespace tavrine::platform::windows_commands
