#include "platform/platform.h"

#include "platform/windows_commands.h"

#include <QDir>
#include <QSysInfo>

#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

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

namespace {

// Interfaces are named by the system's stable LUID-based name ("ethernet_32769").
QString luidName(const NET_LUID &luid)
{
    wchar_t name[NDIS_IF_MAX_STRING_SIZE + 1] = {};
    if (ConvertInterfaceLuidToNameW(&luid, name, NDIS_IF_MAX_STRING_SIZE + 1) != NO_ERROR)
        return {};
    return QString::fromWCharArray(name);
}

} // namespace

QStringList networkInterfaceNames()
{
    QStringList names;
    MIB_IF_TABLE2 *table = nullptr;
    if (GetIfTable2(&table) != NO_ERROR)
        return names;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const auto name = luidName(table->Table[i].InterfaceLuid);
        if (!name.isEmpty())
            names.append(name);
    }
    FreeMibTable(table);
    return names;
}

std::optional<InterfaceCounters> interfaceCounters(const QString &name)
{
    NET_LUID luid{};
    if (ConvertInterfaceNameToLuidW(reinterpret_cast<const wchar_t *>(name.utf16()), &luid) != NO_ERROR)
        return std::nullopt;
    MIB_IF_ROW2 row{};
    row.InterfaceLuid = luid;
    if (GetIfEntry2(&row) != NO_ERROR)
        return std::nullopt;
    return InterfaceCounters{qint64(row.OutOctets), qint64(row.InOctets)};
}

QString machineUniqueId()
{
    // Qt reads HKLM\SOFTWARE\Microsoft\Cryptography\MachineGuid here.
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

} // namespace tavrine::platform
