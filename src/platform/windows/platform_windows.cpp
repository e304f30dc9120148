#include "platform/platform.h"

#include "platform/windows_commands.h"

#include <QDir>
#include <QSysInfo>

namespace tavrine::platform {

QString platformName()
{
    return QStringLiteral("windows");
}

QString tunnelClientFileName()
{
    return QStringLiteral("usque.exe");
}

std::optional<QString> findOnSearchPath(const QString &fileName)
{
    return windows_commands::where(fileName);
}

bool isProcessRunning(const QString &fileName)
{
    return windows_commands::tasklistShows(fileName);
}

QCoro::Task<> killProcessesNamed(const QString &fileName)
{
    co_await windows_commands::taskkill(fileName);
}

QString userDataBaseFolder()
{
    return windows_commands::localAppDataBase();
}

bool makePrivateFolder(const QString &path)
{
    // Folders under the user's profile inherit an ACL that already keeps other users out.
    return QDir().mkpath(path);
}

QString machineUniqueId()
{
    // Qt reads HKLM\SOFTWARE\Microsoft\Cryptography\MachineGuid here.
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

} // namespace tavrine::platform
