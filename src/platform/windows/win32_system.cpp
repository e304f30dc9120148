/*
 * Wraps Win32 and COM calls in plain C++ values for consoles, folders, network interfaces, routes,
 * processes and logon tasks. Small owner classes release handles, interfaces and strings on every
 * return path, and system tables are copied and freed before a function returns. Failures come
 * back as an empty optional, false, an empty text or list, or the raw invalid handle from the file
 * opener. Processes are named by id and creation time together, because Windows reuses ids. Each
 * task function sets up COM, opens the scheduler's root folder and then acts on it.
 */
#include "platform/windows/win32_system.h"

#include <knownfolders.h>
#include <objbase.h>
#include <oleauto.h>
#include <sddl.h>
#include <shlobj.h>
#include <taskschd.h>

#include <cstdio>
#include <cstring>

namespace tavrine::platform::win32 {

namespace {

// The exit code QProcess::kill gives a process on Windows; a QProcess that watches the client
// then reports a crash exit, as after its own kill.
constexpr UINT kKilledExitCode = 0xf291;

// Long enough for any path Windows can hand out (the extended-length limit).
constexpr DWORD kLongestPath = 32768;

// Converts in two passes: the first call, without a buffer, measures the text and the second fills
// it. `valid` turns false only when the measuring call fails, which with MB_ERR_INVALID_CHARS
// includes malformed input. The length is passed as an int, so the input must fit in one.
std::wstring decode(UINT codePage, DWORD flags, std::string_view bytes, bool &valid)
{
    valid = true;
    // MultiByteToWideChar treats a length of zero as an error, so an empty text is answered here
    // and counts as valid.
    if (bytes.empty())
        return {};
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0) {
        valid = false;
        return {};
    }
    // The byte count was given explicitly, so the measured length includes no terminator and is
    // exactly the size of the text.
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), text.data(), length);
    return text;
}

// Closes a handle when it goes out of scope.
class OwnedHandle
{
public:
    // Takes over the handle; null means there is none. INVALID_HANDLE_VALUE would count as a real
    // handle here, so this suits calls that fail with null, such as OpenProcess.
    explicit OwnedHandle(HANDLE handle) : m_handle(handle) {}
    ~OwnedHandle()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    // Emptying the source leaves one owner, so the handle is closed once when openExactProcess
    // returns its result by value.
    OwnedHandle(OwnedHandle &&other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    OwnedHandle(const OwnedHandle &) = delete;
    OwnedHandle &operator=(const OwnedHandle &) = delete;
    OwnedHandle &operator=(OwnedHandle &&) = delete;

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HANDLE m_handle;
};

// Joins the two halves of the FILETIME into one number of 100-nanosecond steps since 1601: high 1
// and low 2 give 4294967298. Stored and fresh values must be built the same way, since they are
// compared for exact equality.
std::optional<std::uint64_t> creationTimeOf(HANDLE process)
{
    FILETIME creation{}, exit{}, kernel{}, user{};
    // GetProcessTimes needs all four outputs, though only the creation time is used.
    if (!GetProcessTimes(process, &creation, &exit, &kernel, &user))
        return std::nullopt;
    return (std::uint64_t(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
}

// A wait of zero returns at once, and only WAIT_TIMEOUT means still running. A failed wait
// therefore counts as ended, for instance when the handle lacks SYNCHRONIZE.
bool hasEnded(HANDLE process)
{
    return WaitForSingleObject(process, 0) != WAIT_TIMEOUT;
}

// A handle with `access` on the process `pid`, only if it still runs and was created at
// `creationTime`; holding the handle keeps the id from passing to another process.
OwnedHandle openExactProcess(std::uint32_t pid, std::uint64_t creationTime, DWORD access)
{
    // The two added rights serve the checks below: the query right for the creation time and
    // SYNCHRONIZE for the wait.
    OwnedHandle process(OpenProcess(access | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
    // A process that has exited can still be opened while someone holds a handle to it, hence the
    // check for its end. An unreadable creation time is an empty optional, which never equals the
    // expected number, so it is refused too.
    if (!process || hasEnded(process.get()) || creationTimeOf(process.get()) != creationTime)
        return OwnedHandle(nullptr);
    return process;
}

// COM on the calling thread for the lifetime of this object. A thread that already has COM
// answers S_FALSE, which is balanced like S_OK; one set up in the other threading model
// answers RPC_E_CHANGED_MODE and is used as it is, without being uninitialised.
class ComApartment
{
public:
    ComApartment() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment()
    {
        if (m_result == S_OK || m_result == S_FALSE)
            CoUninitialize();
    }
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    // RPC_E_CHANGED_MODE is a failure code, so SUCCEEDED alone would turn away a thread whose COM
    // already works.
    bool usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

// Releases a COM interface when it goes out of scope. Declared after the ComApartment it
// needs, so it is released first.
template <typename Interface>
class ComRef
{
public:
    ComRef() = default;
    ~ComRef()
    {
        if (m_interface)
            m_interface->Release();
    }
    ComRef(const ComRef &) = delete;
    ComRef &operator=(const ComRef &) = delete;

    // There is no null check, so it may be used only after the call that filled the holder has
    // succeeded.
    Interface *operator->() const { return m_interface; }
    // For a call that hands out an interface; only on an empty holder.
    Interface **out() { return &m_interface; }
    // The same holder in the untyped form CoCreateInstance takes; the interface id passed along
    // must be that of `Interface`.
    void **outVoid() { return reinterpret_cast<void **>(&m_interface); }

private:
    Interface *m_interface = nullptr;
};

// A BSTR copy of a text, freed when it goes out of scope; null when out of memory.
class OwnedBstr
{
public:
    // The length is given explicitly, so the view needs no terminator.
    explicit OwnedBstr(std::wstring_view text) : m_text(SysAllocStringLen(text.data(), UINT(text.size()))) {}
    ~OwnedBstr() { SysFreeString(m_text); }
    OwnedBstr(const OwnedBstr &) = delete;
    OwnedBstr &operator=(const OwnedBstr &) = delete;

    BSTR get() const { return m_text; }
    explicit operator bool() const { return m_text != nullptr; }

private:
    BSTR m_text;
};

// An empty VARIANT: "not given" for the optional arguments of the Task Scheduler calls.
class EmptyVariant
{
public:
    EmptyVariant() { VariantInit(&m_value); }
    ~EmptyVariant() { VariantClear(&m_value); }
    EmptyVariant(const EmptyVariant &) = delete;
    EmptyVariant &operator=(const EmptyVariant &) = delete;

    const VARIANT &get() const { return m_value; }

private:
    VARIANT m_value;
};

// The root folder ("\\") of the Task Scheduler on this machine, as the user of this process.
bool openTaskRootFolder(ComRef<ITaskFolder> &folder)
{
    // The caller must already have COM set up on this thread. The service is released on return,
    // while the folder stays usable through its own reference.
    ComRef<ITaskService> service;
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService, service.outVoid())))
        return false;
    const EmptyVariant server, user, domain, password;
    if (FAILED(service->Connect(server.get(), user.get(), domain.get(), password.get())))
        return false;
    const OwnedBstr root(L"\\");
    return root && SUCCEEDED(service->GetFolder(root.get(), folder.out()));
}

// What the Task Scheduler answers for a task that does not exist.
bool isNoSuchTask(HRESULT result)
{
    return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

void appendEscapedXml(std::wstring &xml, std::wstring_view text)
{
    // Each character is looked at once, so an ampersand written by one replacement is not escaped
    // again by another.
    for (const wchar_t c : text) {
        switch (c) {
        case L'&': xml += L"&amp;"; break;
        case L'<': xml += L"&lt;"; break;
        case L'>': xml += L"&gt;"; break;
        case L'"': xml += L"&quot;"; break;
        case L'\'': xml += L"&apos;"; break;
        default: xml += c;
        }
    }
}

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The names of the root folder's tasks, as the Task Scheduler lists them; nothing when it does
// not (Wine's collection cannot count its tasks).
std::optional<std::vector<std::wstring>> rootTaskNamesFromCollection(ComRef<ITaskFolder> &folder)
{
    ComRef<IRegisteredTaskCollection> tasks;
    LONG count = 0;
    // Hidden tasks are left out of the collection unless asked for.
    if (FAILED(folder->GetTasks(TASK_ENUM_HIDDEN, tasks.out())) || FAILED(tasks->get_Count(&count)))
        return std::nullopt;
    std::vector<std::wstring> names;
    for (LONG i = 1; i <= count; ++i) { // the collection counts from 1
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        ComRef<IRegisteredTask> task;
        BSTR name = nullptr;
        // One unreadable item gives up the whole list, so the caller never takes a partial list
        // for a full one. The order counts: `task` may be used only once get_Item has filled it.
        if (FAILED(tasks->get_Item(index, task.out())) || FAILED(task->get_Name(&name)) || !name)
            return std::nullopt;
        names.emplace_back(name, SysStringLen(name));
        // get_Name hands over the BSTR, so it is freed here after the copy.
        SysFreeString(name);
    }
    return names;
}

// The same names read from where the Task Scheduler keeps the root folder's tasks, one file
// each: <System32>\Tasks. Readable by administrators.
std::optional<std::vector<std::wstring>> rootTaskNamesFromStore()
{
    const auto system = systemFolder();
    if (!system)
        return std::nullopt;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW((*system + L"\\Tasks\\*").c_str(), &entry);
    // ERROR_FILE_NOT_FOUND means the folder was searched and nothing matched, which is an empty
    // list. Other errors, such as a missing folder or denied access, leave the names unknown.
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional(std::vector<std::wstring>()) : std::nullopt;
    std::vector<std::wstring> names;
    do {
        // Skips the entries for the folder itself and its parent, and subfolders, whose tasks are
        // not in the root folder.
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

} // namespace

// With no strict flag, malformed bytes are replaced instead of failing the call, so `valid` is not
// looked at.
std::wstring decodeOemText(std::string_view bytes)
{
    bool valid = false;
    return decode(CP_OEMCP, 0, bytes, valid);
}

// Tries strict UTF-8 first and falls back to the OEM code page for the whole text, never for a
// part of it. The bytes C3 BC become one letter as UTF-8, while a lone 81 is malformed there and
// sends everything to the OEM decoder.
std::wstring decodeCommandOutput(std::string_view bytes)
{
    bool valid = false;
    auto text = decode(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, valid);
    return valid ? text : decodeOemText(bytes);
}

// Gives true only when the parent's console was attached. Standard output alone decides whether
// that is tried, and both output streams are then moved to the console.
bool attachParentConsole()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output && output != INVALID_HANDLE_VALUE && GetFileType(output) != FILE_TYPE_UNKNOWN)
        return false; // redirected: stays where it goes
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    FILE *stream = nullptr;
    // Attaching does not redirect the C streams that already exist; each has to be reopened on the
    // console's output device.
    _wfreopen_s(&stream, L"CONOUT$", L"w", stdout);
    _wfreopen_s(&stream, L"CONOUT$", L"w", stderr);
    return true;
}

// An empty result means the token could not be read, which callers must keep apart from a plain
// false.
std::optional<bool> processIsElevated()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::nullopt;
    // Takes ownership at once, so the token is closed on both returns below.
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
    // An empty path counts as no folder, so a caller cannot build a path relative to nothing.
    if (SUCCEEDED(result) && path && *path)
        folder = std::wstring(path);
    CoTaskMemFree(path); // owed even when the call failed
    return folder;
}

std::optional<std::wstring> programFilesFolder()
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_ProgramFiles, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::wstring> folder;
    if (SUCCEEDED(result) && path && *path)
        folder = std::wstring(path);
    CoTaskMemFree(path);
    return folder;
}

std::optional<std::wstring> systemFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    // On success the length excludes the terminator, so it is at most 260 in this buffer of 261. A
    // larger number is the size that would have been needed, and the buffer then holds no usable
    // path.
    if (length == 0 || length > MAX_PATH)
        return std::nullopt;
    return std::wstring(folder, length);
}

// Works on rows passed in, so one row from a look-up and a whole system table go through the same
// rules.
std::vector<NetworkInterface> realInterfaces(const MIB_IF_ROW2 *rows, std::size_t count)
{
    std::vector<NetworkInterface> interfaces;
    for (std::size_t i = 0; i < count; ++i) {
        const MIB_IF_ROW2 &row = rows[i];
        // Filter modules stacked on an adapter have rows of their own that repeat its traffic;
        // keeping them would count the same bytes more than once.
        if (row.InterfaceAndOperStatusFlags.FilterInterface)
            continue;
        NetworkInterface entry;
        wchar_t name[NDIS_IF_MAX_STRING_SIZE + 1] = {};
        // If the conversion fails, the interface is still listed, with its name left as the
        // default.
        if (ConvertInterfaceLuidToNameW(&row.InterfaceLuid, name, NDIS_IF_MAX_STRING_SIZE + 1) == NO_ERROR)
            entry.name = name;
        entry.alias = row.Alias;
        // The counters are seen from this machine: octets going out are sent, octets coming in are
        // received.
        entry.sent = row.OutOctets;
        entry.received = row.InOctets;
        interfaces.push_back(std::move(entry));
    }
    return interfaces;
}

// An empty list can also mean that the table could not be read; the two cases look alike to the
// caller.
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
    // A view may not end in a zero, which the conversion call needs, so the name is copied first.
    const std::wstring terminated(name);
    NET_LUID luid{};
    if (terminated.empty() || ConvertInterfaceNameToLuidW(terminated.c_str(), &luid) != NO_ERROR)
        return std::nullopt;
    MIB_IF_ROW2 row{};
    row.InterfaceLuid = luid;
    // Turning a name into a LUID does not prove that the adapter is present; reading its row does.
    if (GetIfEntry2(&row) != NO_ERROR)
        return std::nullopt;
    // Passing the row through the common filter means a filter module's name gives nothing, as it
    // would be absent from the full list.
    auto found = realInterfaces(&row, 1);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// Rules out the unspecified, loopback, link-local and multicast addresses. Unique local addresses
// such as fd00::1 still count as routable here.
bool isRoutableIpv6(const IN6_ADDR &address)
{
    const UCHAR *bytes = address.u.Byte;
    bool zeroUpToLast = true;
    for (int i = 0; i < 15; ++i)
        zeroUpToLast = zeroUpToLast && bytes[i] == 0;
    if (zeroUpToLast && (bytes[15] == 0 || bytes[15] == 1))
        return false; // :: and ::1
    // The mask tests the ten bits of fe80::/10: feb0 gives b0 & c0 = 80 and is link-local, while
    // fec0 gives c0 and is not.
    if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80)
        return false; // link-local
    return bytes[0] != 0xff; // multicast
}

// Unlike networkInterface, this does not leave out filter modules; it asks only that the interface
// exists now.
std::optional<NET_LUID> interfaceLuid(std::wstring_view name)
{
    const std::wstring terminated(name);
    NET_LUID luid{};
    if (terminated.empty() || ConvertInterfaceNameToLuidW(terminated.c_str(), &luid) != NO_ERROR)
        return std::nullopt;
    MIB_IF_ROW2 row{};
    row.InterfaceLuid = luid;
    if (GetIfEntry2(&row) != NO_ERROR)
        return std::nullopt;
    return luid;
}

std::optional<std::uint32_t> interfaceIndex(std::wstring_view name)
{
    const auto luid = interfaceLuid(name);
    NET_IFINDEX index = 0;
    // Index 0 stands for no interface in the IP Helper calls, so it is treated as a failure.
    if (!luid || ConvertInterfaceLuidToIndex(&*luid, &index) != NO_ERROR || index == 0)
        return std::nullopt;
    return std::uint32_t(index);
}

// False also covers an unknown interface and an unreadable address table.
bool interfaceHasRoutableIpv6(std::wstring_view name)
{
    const auto luid = interfaceLuid(name);
    if (!luid)
        return false;
    MIB_UNICASTIPADDRESS_TABLE *table = nullptr;
    if (GetUnicastIpAddressTable(AF_INET6, &table) != NO_ERROR)
        return false;
    bool found = false;
    for (ULONG i = 0; i < table->NumEntries && !found; ++i) {
        const MIB_UNICASTIPADDRESS_ROW &row = table->Table[i];
        // The table holds the addresses of every interface, so the LUID is compared first. Asking
        // for AF_INET6 only is what allows the Ipv6 member of the union to be read.
        found = row.InterfaceLuid.Value == luid->Value && isRoutableIpv6(row.Address.Ipv6.sin6_addr);
    }
    FreeMibTable(table);
    return found;
}

// One entry per table row, so a prefix that several adapters carry appears several times;
// unreachableFilters drops the repeats. An unreadable table gives an empty list, the same as no
// routes.
std::vector<IpPrefix> routePrefixes(bool ipv6)
{
    MIB_IPFORWARD_TABLE2 *table = nullptr;
    if (GetIpForwardTable2(ipv6 ? AF_INET6 : AF_INET, &table) != NO_ERROR)
        return {};
    std::vector<IpPrefix> prefixes;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const IP_ADDRESS_PREFIX &destination = table->Table[i].DestinationPrefix;
        IpPrefix prefix;
        prefix.ipv6 = ipv6;
        prefix.length = destination.PrefixLength;
        if (ipv6)
            std::memcpy(prefix.address.data(), &destination.Prefix.Ipv6.sin6_addr, 16);
        else
            std::memcpy(prefix.address.data(), &destination.Prefix.Ipv4.sin_addr, 4);
        prefixes.push_back(prefix);
    }
    FreeMibTable(table);
    return prefixes;
}

// The caller owns the handle and must compare it with INVALID_HANDLE_VALUE, not null. A missing
// file is created, and an existing one keeps its content.
HANDLE openForAppending(std::wstring_view path, bool inheritable)
{
    const std::wstring terminated(path);
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = inheritable ? TRUE : FALSE;
    // Append access without general write access makes each write land at the current end of the
    // file, even when several handles write to it. The sharing flags let others read, write,
    // rename or delete it meanwhile.
    return CreateFileW(terminated.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The id and creation time are required, since together they identify the process for the later
// calls. The image path is optional: if it cannot be read, the record is returned without it.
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
    // `length` goes in as the buffer's capacity and comes back as the number of characters without
    // the terminator, hence the resize.
    if (QueryFullProcessImageNameW(process.get(), 0, path.data(), &length)) {
        path.resize(length);
        record.imagePath = std::move(path);
    }
    return record;
}

// A reused id gives false, because the newer process has a different creation time.
bool processIsRunning(std::uint32_t pid, std::uint64_t creationTime)
{
    const auto record = runningProcess(pid);
    return record && record->creationTime == creationTime;
}

// True means that termination was started; the process may take a moment longer to disappear.
bool terminateProcess(std::uint32_t pid, std::uint64_t creationTime)
{
    const auto process = openExactProcess(pid, creationTime, PROCESS_TERMINATE);
    return process && TerminateProcess(process.get(), kKilledExitCode);
}

// The event goes to a process group, and `pid` is used as the group's id, so the target must have
// been started as the leader of its own group. True means that the event was sent, not that the
// process has ended.
bool sendBreakToConsoleProcess(std::uint32_t pid, std::uint64_t creationTime)
{
    // Held while the event is sent, so the id still names this process.
    const auto process = openExactProcess(pid, creationTime, 0);
    if (!process)
        return false;
    // A window program has no console; it borrows the client's for the moment of the event.
    // When it has one of its own (started from a console), the client shares it.
    const bool attached = AttachConsole(pid) != 0;
    // ERROR_ACCESS_DENIED is the answer when this process already has a console, so sending can go
    // on. With any other error there is no console to send through.
    if (!attached && GetLastError() != ERROR_ACCESS_DENIED)
        return false;
    const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pid) != 0;
    // Only a borrowed console is given back; a console this process already had stays attached.
    if (attached)
        FreeConsole();
    return sent;
}

std::optional<std::wstring> currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::nullopt;
    OwnedHandle owned(token);
    return tokenUserSid(token);
}

// The token stays the caller's and is not closed here. It needs TOKEN_QUERY access.
std::optional<std::wstring> tokenUserSid(HANDLE token)
{
    DWORD size = 0;
    // This call is expected to fail for want of a buffer, so its result is ignored and only the
    // size is checked.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size); // asks for the size only
    if (size < sizeof(TOKEN_USER))
        return std::nullopt;
    std::vector<BYTE> buffer(size); // operator new's alignment suits TOKEN_USER
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return std::nullopt;
    // The SID pointer inside this structure points further into the same buffer, so the buffer
    // must live until the conversion is done.
    const auto *user = reinterpret_cast<const TOKEN_USER *>(buffer.data());
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(user->User.Sid, &text))
        return std::nullopt;
    std::wstring sid(text);
    // The converted text was allocated by the system and is owed to LocalFree once copied.
    LocalFree(text);
    return sid;
}

// Priority 4 is a normal process priority: without it a task runs at priority 7, below normal.
std::wstring logonTaskXml(std::wstring_view userSid, std::wstring_view program, std::wstring_view arguments)
{
    // The declared encoding matches the wide string handed to the scheduler. The variable parts
    // are escaped as they are added, so callers pass plain text; escaping it beforehand would show
    // up in the command.
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                       L"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
                       L"  <Triggers>\n"
                       L"    <LogonTrigger>\n"
                       L"      <Enabled>true</Enabled>\n"
                       L"      <UserId>";
    // The user is named twice for two purposes: here so that only this user's logon starts the
    // task, and below as the account it runs under.
    appendEscapedXml(xml, userSid);
    xml += L"</UserId>\n"
           L"    </LogonTrigger>\n"
           L"  </Triggers>\n"
           L"  <Principals>\n"
           L"    <Principal id=\"Author\">\n"
           L"      <UserId>";
    appendEscapedXml(xml, userSid);
    // The task runs in the user's own session without elevation. A duration of PT0S lifts the time
    // limit, so a long-running program is not stopped, and IgnoreNew keeps a second start from
    // adding another instance.
    xml += L"</UserId>\n"
           L"      <LogonType>InteractiveToken</LogonType>\n"
           L"      <RunLevel>LeastPrivilege</RunLevel>\n"
           L"    </Principal>\n"
           L"  </Principals>\n"
           L"  <Settings>\n"
           L"    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
           L"    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
           L"    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
           L"    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
           L"    <Priority>4</Priority>\n"
           L"    <Enabled>true</Enabled>\n"
           L"  </Settings>\n"
           L"  <Actions Context=\"Author\">\n"
           L"    <Exec>\n"
           L"      <Command>";
    appendEscapedXml(xml, program);
    xml += L"</Command>\n"
           L"      <Arguments>";
    appendEscapedXml(xml, arguments);
    xml += L"</Arguments>\n"
           L"    </Exec>\n"
           L"  </Actions>\n"
           L"</Task>\n";
    return xml;
}

// Three answers: true, false when the scheduler says there is no such task, and nothing when it
// could not be asked. Callers should not read the last as absent.
std::optional<bool> logonTaskExists(std::wstring_view name)
{
    const ComApartment com;
    ComRef<ITaskFolder> folder;
    if (!com.usable() || !openTaskRootFolder(folder))
        return std::nullopt;
    const OwnedBstr path(name);
    if (!path)
        return std::nullopt;
    ComRef<IRegisteredTask> task;
    const HRESULT result = folder->GetTask(path.get(), task.out());
    if (SUCCEEDED(result))
        return true;
    if (isNoSuchTask(result))
        return false;
    return std::nullopt;
}

// Creates the task or replaces one of the same name, so repeating the call with a new definition
// updates it.
bool registerLogonTask(std::wstring_view name, std::wstring_view xml)
{
    const ComApartment com;
    ComRef<ITaskFolder> folder;
    if (!com.usable() || !openTaskRootFolder(folder))
        return false;
    const OwnedBstr path(name);
    const OwnedBstr definition(xml);
    if (!path || !definition)
        return false;
    // The user, password and security descriptor are left to the definition: the principal
    // there names the user, whose own logon token runs it.
    const EmptyVariant user, password, sddl;
    ComRef<IRegisteredTask> task;
    return SUCCEEDED(folder->RegisterTask(path.get(), definition.get(), TASK_CREATE_OR_UPDATE, user.get(), password.get(),
                                          TASK_LOGON_INTERACTIVE_TOKEN, sddl.get(), task.out()));
}

// A task that is already gone counts as success, so the call can be repeated.
bool deleteLogonTask(std::wstring_view name)
{
    const ComApartment com;
    ComRef<ITaskFolder> folder;
    if (!com.usable() || !openTaskRootFolder(folder))
        return false;
    const OwnedBstr path(name);
    if (!path)
        return false;
    const HRESULT result = folder->DeleteTask(path.get(), 0);
    return SUCCEEDED(result) || isNoSuchTask(result);
}

// Gives the number of tasks removed, 0 when none match, and nothing when the names could not be
// listed or a removal failed. Tasks removed before such a failure stay removed.
std::optional<int> deleteLogonTasksNamedFrom(std::wstring_view prefix)
{
    const ComApartment com;
    ComRef<ITaskFolder> folder;
    if (!com.usable() || !openTaskRootFolder(folder))
        return std::nullopt;
    // Named first, removed after: the collection is not walked while it changes.
    auto names = rootTaskNamesFromCollection(folder);
    // The folder on disk is read only when the scheduler cannot list its tasks.
    if (!names)
        names = rootTaskNamesFromStore();
    if (!names)
        return std::nullopt;
    int removed = 0;
    for (const auto &name : *names) {
        // The comparison is case-sensitive and covers the start of the name; a name shorter than
        // the prefix does not match. An empty prefix matches every task in the root folder, so
        // callers must not pass one by accident.
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const OwnedBstr path(name);
        // Unlike deleteLogonTask, a task that vanished after the listing counts as a failure here
        // and ends the run.
        if (!path || FAILED(folder->DeleteTask(path.get(), 0)))
            return std::nullopt;
        ++removed;
    }
    return removed;
}

// Succeeds when the value is gone afterwards, including when it or the key was never there.
bool deleteCurrentUserRunValue(std::wstring_view name)
{
    const std::wstring terminated(name);
    const LSTATUS result = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, terminated.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

} // namespace tavrine::platform::win32
