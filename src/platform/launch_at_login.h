#pragma once

// Starting the application when the user logs in, waiting in the tray (`--minimized`). Off
// until the user turns it on; the system's own entry is the only record of it, so a user who
// removes it by other means sees the switch off.
//
//   Linux:   an XDG autostart entry "<config home>/autostart/<app id>.desktop".
//   Windows: the value "Tavrine VPN" under HKEY_CURRENT_USER\Software\Microsoft\Windows\
//            CurrentVersion\Run.

#include <QString>

namespace tavrine::platform {

// The option that makes a login start wait in the tray.
inline constexpr QStringView kMinimizedOption = u"--minimized";

bool launchAtLoginEnabled();

// Writes (for `program`, an absolute path) or removes the entry; false when that failed.
bool setLaunchAtLogin(bool enabled, const QString &program);

// Where the entry lives, for the user and for tests: a file path on Linux, the registry key
// and value on Windows.
QString launchAtLoginLocation();

} // namespace tavrine::platform
