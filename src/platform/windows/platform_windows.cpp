#include "platform/platform.h"

#include "platform/windows/win32_system.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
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
    // Searches PATH only, never the working folder, and reads no command's output.
    const auto found = QStandardPaths::findExecutable(fileName);
    if (found.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(found);
}

void useParentConsole()
{
    qputenv("QT_COMMAND_LINE_PARSER_NO_GUI_MESSAGE_BOXES", "1");
    win32::attachParentConsole();
}

QString warpCliProgram()
{
    const auto programFiles = win32::programFilesFolder();
    if (!programFiles)
        return {};
    const auto path = QDir::toNativeSeparators(QString::fromStdWString(*programFiles)
                                               + QStringLiteral("/Cloudflare/Cloudflare WARP/warp-cli.exe"));
    return QFileInfo(path).isFile() ? path : QString();
}

QString userDataBaseFolder()
{
    const auto folder = win32::localAppDataFolder();
    return folder ? QDir::toNativeSeparators(QString::fromStdWString(*folder)) : QString();
}

Qt::CaseSensitivity filePathCaseSensitivity()
{
    return Qt::CaseInsensitive;
}

bool makePrivateFolder(const QString &path)
{
    // Under LocalAppData a new folder inherits the profile's ACL, which keeps other users out.
    // A relative path would land in the working folder, which anyone may be able to write.
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    return QDir().mkpath(path);
}

QList<NetworkInterface> networkInterfaces()
{
    QList<NetworkInterface> interfaces;
    for (const auto &entry : win32::networkInterfaces()) {
        if (!entry.name.empty())
            interfaces.append({QString::fromStdWString(entry.name), QString::fromStdWString(entry.alias)});
    }
    return interfaces;
}

std::optional<InterfaceCounters> interfaceCounters(const QString &name)
{
    const auto entry = win32::networkInterface(name.toStdWString());
    if (!entry)
        return std::nullopt;
    return InterfaceCounters{qint64(entry->sent), qint64(entry->received)};
}

std::optional<QString> tunnelInterfaceLabel()
{
    // The client names its Wintun adapter "usque" unless told otherwise.
    return QStringLiteral("usque");
}

std::optional<QString> tunnelInterfaceHeldBy(qint64)
{
    return std::nullopt; // the adapter is known by its label instead
}

QString decodeCommandOutput(const QByteArray &bytes)
{
    return QString::fromStdWString(win32::decodeCommandOutput(std::string_view(bytes.constData(), bytes.size())));
}

bool credentialKeysAreShared()
{
    return true;
}

QString machineUniqueId()
{
    // Qt reads HKLM\SOFTWARE\Microsoft\Cryptography\MachineGuid here.
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

} // namespace tavrine::platform
