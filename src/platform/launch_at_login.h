#pragma once

// Starting the application when the user logs in, waiting in the tray (`--minimized`). Off
// until the user turns it on; the system's own entry is the only record of it, so a user who
// removes it by other means sees the switch off.
//
//   Linux:   an XDG autostart entry "<config home>/autostart/<app id>.desktop".
//   Windows: a Task Scheduler task "Tavrine VPN (<user's SID>)" in the root folder, one per
//            user of the machine, that starts the app at that user's logon with the user's
//            highest rights. The app asks for administrator rights (requireAdministrator), and
//            Windows silently refuses to start such a program from the Run key at login; a
//            logon task with the highest rights is the way that works. Changing the switch
//            also removes the Run value "Tavrine VPN" that earlier versions wrote.

#include <QString>

namespace tavrine::platform {

// The option that makes a login start wait in the tray.
inline constexpr QStringView kMinimizedOption = u"--minimized";

bool launchAtLoginEnabled();

// Writes (for `program`, an absolute path) or removes the entry; false when that failed.
bool setLaunchAtLogin(bool enabled, const QString &program);

// Where the entry lives, for the user and for tests: a file path on Linux, the task's place in
// the Task Scheduler on Windows ("Task Scheduler Library\Tavrine VPN (S-1-5-21-...)").
QString launchAtLoginLocation();

// The uninstaller's sweep: removes the entries of every user this process can reach (Windows:
// every "Tavrine VPN (...)" task of the root folder, which an elevated process sees for all
// users, and this user's old Run value; Linux: this user's autostart entry). False when one
// could not be removed.
bool removeLaunchAtLoginEverywhere();

} // namespace tavrine::platform
