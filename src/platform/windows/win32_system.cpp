#include "platform/windows/win32_system.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace tavrine::platform::win32 {

namespace {

// The exit code QProcess::kill gives a process on Windows; a QProcess that watches the client
// then reports a crash exit, as after its own kill.
constexpr UINT kKilledExitCode = 0xf291;

// Long enough for any path Windows can hand out (the extended-length limit).
constexpr DWORD kLongestPath = 32768;

std::wstring decode(UINT codePage, DWORD flags, std::string_view bytes, bool &valid)
{
    valid = true;
    if (bytes.empty())
        return {};
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0) {
        valid = false;
        return {};
    }
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), text.data(), length);
    return text;
}

// Closes a handle when it goes out of scope.
class OwnedHandle
{
public:
    explicit OwnedHandle(HANDLE handle) : m_handle(handle) {}
    ~OwnedHandle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    OwnedHandle(OwnedHandle &&other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    OwnedHandle(const OwnedHandle &) = delete;
    OwnedHandle &operator=(const OwnedHandle &) = delete;
    OwnedHandle &operator=(OwnedHandle &&) = delete;

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HANDLE m_handle;
};

std::optional<std::uint64_t> creationTimeOf(HANDLE process)
{
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!GetProcessTimes(process, &creation, &exit, &kernel, &user))
        return std::nullopt;
    return (std::uint64_t(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
}

bool hasEnded(HANDLE process)
{
    return WaitForSingleObject(process, 0) != WAIT_TIMEOUT;
}

// A handle with `access` on the process `pid`, only if it still runs and was created at
// `creationTime`; holding the handle keeps the id from passing to another process.
OwnedHandle openExactProcess(std::uint32_t pid, std::uint64_t creationTime, DWORD access)
{
    OwnedHandle process(OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
    if (!process || hasEnded(process.get()) || creationTimeOf(process.get()) != creationTime)
        return OwnedHandle(nullptr);
    return process;
}

} // namespace

std::wstring decodeOemText(std::string_view bytes)
{
    bool valid = false;
    return decode(CP_OEMCP, 0, bytes, valid);
}

std::wstring decodeCommandOutput(std::string_view bytes)
{
    bool valid = false;
    auto text = decode(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, valid);
    return valid ? text : decodeOemText(bytes);
}

std::optional<bool> processIsElevated()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::nullopt;
    OwnedHandle owned(token);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size))
        return std::nullopt;
    return elevation.TokenIsElevated != 0;
}

std::optional<std::wstring> localAppDataFolder()
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::wstring> folder;
    if (SUCCEEDED(result) && path && *path)
        folder = std::wstring(path);
    CoTaskMemFree(path); // owed even when the call failed
    return folder;
}

std::optional<std::wstring> systemFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return std::nullopt;
    return std::wstring(folder, length);
}

std::vector<NetworkInterface> realInterfaces(const MIB_IF_ROW2 *rows, std::size_t count)
{
    std::vector<NetworkInterface> interfaces;
    for (std::size_t i = 0; i < count; ++i) {
        const MIB_IF_ROW2 &row = rows[i];
        if (row.InterfaceAndOperStatusFlags.FilterInterface)
            continue;
        NetworkInterface entry;
        wchar_t name[NDIS_IF_MAX_STRING_SIZE + 1] = {};
        if (ConvertInterfaceLuidToNameW(&row.InterfaceLuid, name, NDIS_IF_MAX_STRING_SIZE + 1) == NO_ERROR)
            entry.name = name;
        entry.alias = row.Alias;
        entry.sent = row.OutOctets;
        entry.received = row.InOctets;
        interfaces.push_back(std::move(entry));
    }
    return interfaces;
}

std::vector<NetworkInterface> networkInterfaces()
{
    MIB_IF_TABLE2 *table = nullptr;
    if (GetIfTable2(&table) != NO_ERROR)
        return {};
    auto interfaces = realInterfaces(table->Table, table->NumEntries);
    FreeMibTable(table);
    return interfaces;
}

std::optional<NetworkInterface> networkInterface(std::wstring_view name)
{
    const std::wstring terminated(name);
    NET_LUID luid{};
    if (terminated.empty() || ConvertInterfaceNameToLuidW(terminated.c_str(), &luid) != NO_ERROR)
        return std::nullopt;
    MIB_IF_ROW2 row{};
    row.InterfaceLuid = luid;
    if (GetIfEntry2(&row) != NO_ERROR)
        return std::nullopt;
    auto found = realInterfaces(&row, 1);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

bool isRoutableIpv6(const IN6_ADDR &address)
{
    const UCHAR *bytes = address.u.Byte;
    bool zeroUpToLast = true;
    for (int i = 0; i < 15; ++i)
        zeroUpToLast = zeroUpToLast && bytes[i] == 0;
    if (zeroUpToLast && (bytes[15] == 0 || bytes[15] == 1))
        return false; // :: and ::1
    if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80)
        return false; // link-local
    return bytes[0] != 0xff; // multicast
}

bool interfaceHasRoutableIpv6(std::wstring_view alias)
{
    const std::wstring terminated(alias);
    NET_LUID luid{};
    if (terminated.empty() || ConvertInterfaceAliasToLuid(terminated.c_str(), &luid) != NO_ERROR)
        return false;
    MIB_UNICASTIPADDRESS_TABLE *table = nullptr;
    if (GetUnicastIpAddressTable(AF_INET6, &table) != NO_ERROR)
        return false;
    bool found = false;
    for (ULONG i = 0; i < table->NumEntries && !found; ++i) {
        const MIB_UNICASTIPADDRESS_ROW &row = table->Table[i];
        found = row.InterfaceLuid.Value == luid.Value && isRoutableIpv6(row.Address.Ipv6.sin6_addr);
    }
    FreeMibTable(table);
    return found;
}

std::optional<ProcessRecord> runningProcess(std::uint32_t pid)
{
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
    if (!process || hasEnded(process.get()))
        return std::nullopt;
    const auto creationTime = creationTimeOf(process.get());
    if (!creationTime)
        return std::nullopt;
    ProcessRecord record;
    record.pid = pid;
    record.creationTime = *creationTime;
    std::wstring path(kLongestPath, L'\0');
    DWORD length = kLongestPath;
    if (QueryFullProcessImageNameW(process.get(), 0, path.data(), &length)) {
        path.resize(length);
        record.imagePath = std::move(path);
    }
    return record;
}

bool processIsRunning(std::uint32_t pid, std::uint64_t creationTime)
{
    const auto record = runningProcess(pid);
    return record && record->creationTime == creationTime;
}

bool terminateProcess(std::uint32_t pid, std::uint64_t creationTime)
{
    const auto process = openExactProcess(pid, creationTime, PROCESS_TERMINATE);
    return process && TerminateProcess(process.get(), kKilledExitCode);
}

bool sendBreakToConsoleProcess(std::uint32_t pid, std::uint64_t creationTime)
{
    // Held while the event is sent, so the id still names this process.
    const auto process = openExactProcess(pid, creationTime, 0);
    if (!process)
        return false;
    // A window program has no console; it borrows the client's for the moment of the event.
    // When it has one of its own (started from a console), the client shares it.
    const bool attached = AttachConsole(pid) != 0;
    if (!attached && GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pid) != 0;
    if (attached)
        FreeConsole();
    return sent;
}

} // namespace tavrine::platform::win32
