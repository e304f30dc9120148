#pragma once

// The Windows command lines still used to look for and end the tunnel client by image name
// (`tasklist`, `taskkill`). Built on every system so the argument lists and the parsing are
// tested everywhere; only the Windows side of the platform layer calls them.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace tavrine::platform::windows_commands {

QStringList tasklistArguments(const QString &imageName);
QStringList taskkillArguments(const QString &imageName);

// Runs `tasklist` filtered by image name synchronously; a run that fails counts as "not running".
bool tasklistShows(const QString &imageName);

// Runs `taskkill /IM name /F` and waits for it; its outcome is ignored.
[[nodiscard]] QCoro::Task<> taskkill(QString imageName);

} // namespace tavrine::platform::windows_commands
