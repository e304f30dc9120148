#pragma once

// The Win32 calls of the Windows side, in plain C++ without Qt, so that a small test program
// built by mingw-w64 can run each of them under Wine (tests/windows/win32_system_test.cpp).
// The Qt side (platform_windows.cpp, process_windows.cpp, launch_at_login_windows.cpp) only
// converts types around them.
// Texts are UTF-16 (std::wstring), as Windows keeps them.

#include <winsock2.h>
#include <windows.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include "platform/windows/ip_prefix.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine::platform::win32 {

// --- text ------------------------------------------------------------------------------------

// Bytes in the console's OEM code page (cp437, cp850, ... by region), as the system's own
// console programs write them into a pipe.
std::wstring decodeOemText(std::string_view bytes);

// What a command wrote into a pipe: UTF-8 when the bytes are valid UTF-8 (programs written in
// Go or Rust, such as the tunnel client and warp-cli), otherwise the OEM code page (the
// system's console programs). Text in an OEM code page is almost never also valid UTF-8 once
// it holds a byte above 0x7F.
std::wstring decodeCommandOutput(std::string_view bytes);

// --- console ---------------------------------------------------------------------------------

// A window program started from a console writes to that console from now on (stdout and
// stderr), unless its output already goes to a file or a pipe; nothing happens when there is
// no such console. False when nothing changed.
bool attachParentConsole();

// --- rights and folders ----------------------------------------------------------------------

// Whether this process runs with an elevated token (TokenElevation), which creating the
// tunnel adapter needs; nothing when the token cannot be read.
std::optional<bool> processIsElevated();

// The user's local application-data folder (FOLDERID_LocalAppData), from the known-folder
// API rather than an environment variable anyone can set; nothing when the system has none.
std::optional<std::wstring> localAppDataFolder();

// The 64-bit program files folder (FOLDERID_ProgramFiles, "C:\\Program Files"), from the
// known-folder API; nothing when the system has none.
std::optional<std::wstring> programFilesFolder();

// The system folder (System32, GetSystemDirectoryW). The system's own commands are started from
// there by full path: a bare name is looked for in this program's folder and the working folder
// first, and this program runs elevated. Nothing when the system does not tell.
std::optional<std::wstring> systemFolder();

// --- network interfaces ----------------------------------------------------------------------

struct NetworkInterface
{
    std::wstring name;  // stable name derived from the LUID ("ethernet_32769"); empty if none
    std::wstring alias; // what the user and the tunnel client call it ("Ethernet", "usque")
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
};

// The rows of an interface table that are real interfaces. Windows lists, with each adapter,
// filter pseudo-interfaces ("Ethernet-WFP Native MAC Layer LightWeight Filter-0000", ...) that
// carry the adapter's traffic a second time; they are left out.
std::vector<NetworkInterface> realInterfaces(const MIB_IF_ROW2 *rows, std::size_t count);

// The interfaces that exist now (GetIfTable2); empty when the table cannot be read.
std::vector<NetworkInterface> networkInterfaces();

// The interface of that LUID-based name now; nothing when it does not exist (any more).
std::optional<NetworkInterface> networkInterface(std::wstring_view name);

// Whether an IPv6 address reaches beyond its link: not unspecified, loopback, link-local
// (fe80::/10) or multicast. Windows gives every adapter that has IPv6 a link-local address, so
// only an address like this says that an adapter carries IPv6 traffic.
bool isRoutableIpv6(const IN6_ADDR &address);

// The LUID of the interface of that LUID-based name, only while the interface exists (the name
// converts to a LUID whether or not it does); nothing otherwise.
std::optional<NET_LUID> interfaceLuid(std::wstring_view name);

// The interface index of the interface of that LUID-based name while it exists: what netsh's
// name= takes besides the alias.
std::optional<std::uint32_t> interfaceIndex(std::wstring_view name);

// Whether the interface of that LUID-based name holds a routable IPv6 address now; false when
// there is no such interface or the address table cannot be read.
bool interfaceHasRoutableIpv6(std::wstring_view name);

// The destination prefixes of every route of one family in the routing table now; empty when
// the table cannot be read.
std::vector<IpPrefix> routePrefixes(bool ipv6);

// --- files -----------------------------------------------------------------------------------

// Opens (creating if need be) a file for appending only: the handle has FILE_APPEND_DATA and
// not FILE_WRITE_DATA, so every write lands at the file's end as it is at that moment, also
// after another handle has emptied the file. A handle opened for writing keeps its own
// position instead and, after the file was emptied, writes there, leaving zeros before it.
// Others may read, write and delete meanwhile. `inheritable`: a child process may be given it.
// INVALID_HANDLE_VALUE on failure; the caller closes the handle.
HANDLE openForAppending(std::wstring_view path, bool inheritable);

// --- processes -------------------------------------------------------------------------------

struct ProcessRecord
{
    std::uint32_t pid = 0;
    std::uint64_t creationTime = 0; // FILETIME as one number: 100 ns units since 1601
    std::wstring imagePath;         // full path of its executable; empty if unreadable
};

// The process `pid` while it runs; nothing when none runs or the system refuses to tell.
std::optional<ProcessRecord> runningProcess(std::uint32_t pid);

// True while the process `pid` runs and was created at `creationTime` (so a later process that
// was given the same id does not count).
bool processIsRunning(std::uint32_t pid, std::uint64_t creationTime);

// Ends that exact process at once. Its handle is opened first and the creation time checked on
// that handle, so the id cannot pass to another process in between.
bool terminateProcess(std::uint32_t pid, std::uint64_t creationTime);

// Asks that exact console process to end, as Ctrl+Break in its console would: a console
// program never sees the window-close message that QProcess::terminate posts. The process must
// lead its own process group (CREATE_NEW_PROCESS_GROUP, see kTunnelClientCreationFlags), so the
// event reaches it and its children and nothing else on that console.
bool sendBreakToConsoleProcess(std::uint32_t pid, std::uint64_t creationTime);

// Creation flags the tunnel client is started with: its own process group, so that
// sendBreakToConsoleProcess can address it.
inline constexpr DWORD kTunnelClientCreationFlags = CREATE_NEW_PROCESS_GROUP;

// --- start at login ----------------------------------------------------------------------------

// The SID of the user this process runs as ("S-1-5-21-..."), from its token; nothing when the
// token cannot be read.
std::optional<std::wstring> currentUserSid();
// The SID of a token's user, as text; nothing when the token (opened for TOKEN_QUERY) cannot
// be read.
std::optional<std::wstring> tokenUserSid(HANDLE token);

// The Task Scheduler definition (XML) of a task that starts `program` with `arguments` when the
// user `userSid` logs on, with that user's ordinary rights (never elevated: the app needs no
// more, the system service holds the tunnel). It may start and keep running on battery,
// has no time limit, runs at normal priority, and a second start while it runs is ignored.
// Every text is escaped.
std::wstring logonTaskXml(std::wstring_view userSid, std::wstring_view program, std::wstring_view arguments);

// Whether the root folder of the Task Scheduler holds a task of that name; nothing when the
// Task Scheduler cannot be asked.
std::optional<bool> logonTaskExists(std::wstring_view name);

// Creates or replaces the task of that name in the root folder from `xml`, to run with the
// interactive token of the user it names. Registering a task with the highest rights needs an
// elevated process.
bool registerLogonTask(std::wstring_view name, std::wstring_view xml);

// Removes the task of that name; true when it is gone, also when there was none.
bool deleteLogonTask(std::wstring_view name);

// Removes every task in the root folder whose name begins with `prefix`, whoever's it is (an
// elevated process sees every user's); the number removed, nothing when the Task Scheduler
// cannot be asked or a task could not be removed.
std::optional<int> deleteLogonTasksNamedFrom(std::wstring_view prefix);

// Removes the value `name` under HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run;
// true when it is gone, also when there was none.
bool deleteCurrentUserRunValue(std::wstring_view name);

} // namespace tavrine::platform::win32
