// The Qt-free Win32 calls of the Windows side (src/platform/windows/win32_system.*), built by
// mingw-w64 and run under Wine (tools/run-under-wine.sh). Plain C++: no Windows Qt exists
// here. Tables of cases where the call is a pure conversion; the real system (Wine's) where it
// asks the system: the process calls run against child processes of this program, the logon
// task calls against Wine's Task Scheduler service.
//
// Usage: win32_system_test.exe            runs every case, exit code 0 when all pass
//        win32_system_test.exe --child    what the parent starts as a child (see childMain)

#include "platform/windows/win32_system.h"

#include <msxml2.h>
#include <objbase.h>

#include <cstdio>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

using namespace tavrine::platform::win32;

namespace {

// The child ends with this code when a Ctrl+Break reached its handler; with another when it
// ran out of time without one.
constexpr DWORD kBreakSeenExitCode = 42;
constexpr DWORD kTimedOutExitCode = 7;
// How long a child waits for the parent's request; far more than Wine takes to deliver it.
constexpr DWORD kChildLifetimeMs = 20000;
// How long the parent waits for a child to end after asking; a request that did not arrive
// shows as a time-out long before the child's own limit.
constexpr DWORD kChildEndWaitMs = 10000;
// Known to be killed by us: QProcess::kill's code, see win32_system.cpp.
constexpr DWORD kKilledExitCode = 0xf291;

int g_failed = 0;
int g_passed = 0;

std::string narrow(const std::wstring &text)
{
    std::string bytes;
    for (wchar_t c : text)
        bytes += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
    return bytes;
}

void check(bool ok, const std::string &what)
{
    std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    ok ? ++g_passed : ++g_failed;
}

std::wstring lower(std::wstring text)
{
    for (auto &c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

bool endsWith(const std::wstring &text, const std::wstring &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isFolder(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// --- text ------------------------------------------------------------------------------------

struct DecodeCase
{
    const char *name;
    std::string bytes;
    std::optional<std::wstring> oem; // decodeOemText; nothing where 437 and 850 differ
    std::wstring command; // decodeCommandOutput
};

void decoding()
{
    // 0x89 is "ë" and 0x81 "ü" in both OEM code pages of Western Europe and America (437, 850).
    const UINT oemCodePage = GetOEMCP();
    check(oemCodePage == 437 || oemCodePage == 850, "OEM code page is 437 or 850 (" + std::to_string(oemCodePage) + ")");
    const DecodeCase cases[] = {
        {"empty", "", L"", L""},
        {"ASCII path", "C:\\Tools\\usque.exe\r\n", L"C:\\Tools\\usque.exe\r\n", L"C:\\Tools\\usque.exe\r\n"},
        {"user folder in OEM bytes", "C:\\Users\\Zo\x89\\usque.exe", L"C:\\Users\\Zo\u00eb\\usque.exe",
         L"C:\\Users\\Zo\u00eb\\usque.exe"},
        {"OEM bytes alone", "Zo\x89", L"Zo\u00eb", L"Zo\u00eb"},
        {"OEM u-umlaut", "\x81" "ber", L"\u00fc" "ber", L"\u00fc" "ber"},
        // The same name as a Go or Rust program writes it: UTF-8, which is not OEM text.
        {"UTF-8 from a Go program", "Zo\xc3\xab", L"Zo\u251c\u00bd", L"Zo\u00eb"},
        {"UTF-8 beyond Latin", "\xd0\x9f\xd1\x80\xd0\xbe", std::nullopt, L"\u041f\u0440\u043e"},
    };
    for (const auto &c : cases) {
        if (c.oem)
            check(decodeOemText(c.bytes) == *c.oem, std::string("decodeOemText: ") + c.name);
        check(decodeCommandOutput(c.bytes) == c.command, std::string("decodeCommandOutput: ") + c.name);
    }
}

// --- rights and folders ----------------------------------------------------------------------

void rightsAndFolders()
{
    const auto elevated = processIsElevated();
    check(elevated.has_value(), "processIsElevated reads the token");
    if (elevated)
        std::printf("      this process runs %s\n", *elevated ? "elevated" : "not elevated");

    const auto local = localAppDataFolder();
    check(local.has_value(), "localAppDataFolder answers");
    if (local) {
        check(endsWith(lower(*local), L"\\appdata\\local"), "localAppDataFolder ends in AppData\\Local: " + narrow(*local));
        check(isFolder(*local), "localAppDataFolder exists");
    }

    const auto programFiles = programFilesFolder();
    check(programFiles && endsWith(lower(*programFiles), L"\\program files") && isFolder(*programFiles),
          "programFilesFolder is Program Files: " + narrow(programFiles.value_or(L"none")));

    const auto system = systemFolder();
    check(system.has_value(), "systemFolder answers");
    if (system) {
        check(endsWith(lower(*system), L"\\system32"), "systemFolder ends in System32: " + narrow(*system));
        check(GetFileAttributesW((*system + L"\\netsh.exe").c_str()) != INVALID_FILE_ATTRIBUTES,
              "netsh.exe is in systemFolder");
    }
}

// --- network interfaces ----------------------------------------------------------------------

MIB_IF_ROW2 row(const wchar_t *alias, USHORT ifType, ULONG64 index, bool filter, ULONG64 sent, ULONG64 received)
{
    MIB_IF_ROW2 r{};
    r.InterfaceLuid.Info.IfType = ifType;
    r.InterfaceLuid.Info.NetLuidIndex = index;
    wcsncpy(r.Alias, alias, IF_MAX_STRING_SIZE);
    r.Type = ifType;
    r.InterfaceAndOperStatusFlags.FilterInterface = filter;
    r.OutOctets = sent;
    r.InOctets = received;
    return r;
}

void interfaces()
{
    // An adapter, its filter pseudo-interfaces (same alias stem, same counters), the tunnel.
    const MIB_IF_ROW2 rows[] = {
        row(L"Ethernet", IF_TYPE_ETHERNET_CSMACD, 1, false, 1000, 2000),
        row(L"Ethernet-WFP Native MAC Layer LightWeight Filter-0000", IF_TYPE_ETHERNET_CSMACD, 2, true, 1000, 2000),
        row(L"Ethernet-QoS Packet Scheduler-0000", IF_TYPE_ETHERNET_CSMACD, 3, true, 1000, 2000),
        row(L"usque", IF_TYPE_PROP_VIRTUAL, 4, false, 30, 40),
        row(L"Loopback Pseudo-Interface 1", IF_TYPE_SOFTWARE_LOOPBACK, 5, false, 0, 0),
    };
    const auto real = realInterfaces(rows, sizeof rows / sizeof rows[0]);
    check(real.size() == 3, "realInterfaces leaves out the two filter rows (" + std::to_string(real.size()) + " left)");
    if (real.size() == 3) {
        check(real[0].alias == L"Ethernet" && real[0].sent == 1000 && real[0].received == 2000,
              "realInterfaces: the adapter with its counters");
        check(real[0].name == L"ethernet_1", "realInterfaces: LUID-based name " + narrow(real[0].name));
        check(real[1].alias == L"usque" && real[1].sent == 30 && real[1].received == 40,
              "realInterfaces: the tunnel adapter with its counters");
        check(real[2].alias == L"Loopback Pseudo-Interface 1" && real[2].name == L"loopback_5",
              "realInterfaces: loopback " + narrow(real[2].name));
    }
    check(realInterfaces(rows, 0).empty(), "realInterfaces of no rows");

    const auto live = networkInterfaces();
    check(!live.empty(), "networkInterfaces lists the system's interfaces (" + std::to_string(live.size()) + ")");
    for (const auto &entry : live) {
        const auto again = networkInterface(entry.name);
        check(again && again->alias == entry.alias, "networkInterface finds " + narrow(entry.name) + " (" + narrow(entry.alias) + ")");
    }
    check(!networkInterface(L"ethernet_999999"), "networkInterface of a name that does not exist");
    check(!networkInterface(L""), "networkInterface of an empty name");

    // One identity throughout: the LUID-based name leads to the LUID (the firewall's) and to
    // the index (netsh's); an alias or a name of no interface leads nowhere.
    for (const auto &entry : live) {
        const auto luid = interfaceLuid(entry.name);
        NET_LUID expected{};
        ConvertInterfaceNameToLuidW(entry.name.c_str(), &expected);
        check(luid && luid->Value == expected.Value, "interfaceLuid of " + narrow(entry.name));
        NET_IFINDEX expectedIndex = 0;
        ConvertInterfaceLuidToIndex(&expected, &expectedIndex);
        const auto index = interfaceIndex(entry.name);
        check(index && *index == expectedIndex && *index != 0,
              "interfaceIndex of " + narrow(entry.name) + ": " + std::to_string(index.value_or(0)));
    }
    for (const wchar_t *name : {L"ethernet_999999", L"", L"Loopback Pseudo-Interface 1"}) {
        check(!interfaceLuid(name) && !interfaceIndex(name),
              "interfaceLuid and interfaceIndex find nothing for '" + narrow(name) + "'");
    }

    // The routing table, read by family: every row, each a prefix with no bits past its length.
    for (const bool ipv6 : {false, true}) {
        const auto prefixes = routePrefixes(ipv6);
        MIB_IPFORWARD_TABLE2 *table = nullptr;
        ULONG rows = 0;
        if (GetIpForwardTable2(ipv6 ? AF_INET6 : AF_INET, &table) == NO_ERROR) {
            rows = table->NumEntries;
            FreeMibTable(table);
        }
        bool wellFormed = true;
        for (const auto &prefix : prefixes) {
            wellFormed = wellFormed && prefix.ipv6 == ipv6 && prefix.length >= 0 && prefix.length <= prefix.maxLength();
            for (int bit = prefix.length; bit < prefix.maxLength(); ++bit)
                wellFormed = wellFormed && !(prefix.address[std::size_t(bit / 8)] & (0x80 >> (bit % 8)));
        }
        check(prefixes.size() == rows && wellFormed, std::string("routePrefixes ") + (ipv6 ? "IPv6" : "IPv4") + ": "
                                                         + std::to_string(prefixes.size()) + " routes, well formed");
    }

    struct Ipv6Case
    {
        const char *name;
        UCHAR first, second, last;
        bool routable;
    };
    const Ipv6Case ipv6Cases[] = {
        {"unspecified ::", 0x00, 0x00, 0x00, false},
        {"loopback ::1", 0x00, 0x00, 0x01, false},
        {"link-local fe80::1", 0xfe, 0x80, 0x01, false},
        {"link-local febf::1", 0xfe, 0xbf, 0x01, false},
        {"multicast ff02::1", 0xff, 0x02, 0x01, false},
        {"global 2606::1", 0x26, 0x06, 0x01, true},
        {"unique local fd00::1", 0xfd, 0x00, 0x01, true},
        {"fec0::1 (beyond link-local)", 0xfe, 0xc0, 0x01, true},
    };
    for (const auto &c : ipv6Cases) {
        IN6_ADDR address{};
        address.u.Byte[0] = c.first;
        address.u.Byte[1] = c.second;
        address.u.Byte[15] = c.last;
        check(isRoutableIpv6(address) == c.routable, std::string("isRoutableIpv6: ") + c.name);
    }
    check(!interfaceHasRoutableIpv6(L"ethernet_999999"), "interfaceHasRoutableIpv6 of an adapter that does not exist");
    check(!interfaceHasRoutableIpv6(L"usque"), "interfaceHasRoutableIpv6 of an alias (not a LUID-based name)");
    check(!interfaceHasRoutableIpv6(L""), "interfaceHasRoutableIpv6 of an empty name");
}

// --- files -------------------------------------------------------------------------------------

std::string fileBytes(const std::wstring &path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE)
        return "(unreadable)";
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

bool write(HANDLE file, const std::string &text)
{
    DWORD written = 0;
    return WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
}

// Empties the file in place through a handle of its own, as the app's log keeper does.
bool emptyInPlace(const std::wstring &path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool emptied = SetEndOfFile(file) != 0;
    CloseHandle(file);
    return emptied;
}

void appending()
{
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, folder);
    const std::wstring path = std::wstring(folder) + L"tavrine-append-test.log";
    DeleteFileW(path.c_str());

    const HANDLE log = openForAppending(path, true);
    check(log != INVALID_HANDLE_VALUE, "openForAppending creates the file");
    if (log == INVALID_HANDLE_VALUE)
        return;
    check(write(log, "first run\n") && fileBytes(path) == "first run\n", "openForAppending: a write lands in the file");
    check(emptyInPlace(path), "the file is emptied in place by another handle while ours is open");
    check(write(log, "later\n"), "openForAppending: writes on after that");
    const auto bytes = fileBytes(path);
    check(bytes == "later\n", "openForAppending: the write lands at the new end, no zeros before it ("
                                  + std::to_string(bytes.size()) + " bytes)");
    DWORD flags = 0;
    check(GetHandleInformation(log, &flags) && (flags & HANDLE_FLAG_INHERIT), "openForAppending: inheritable when asked");
    CloseHandle(log);

    const HANDLE again = openForAppending(path, false);
    check(write(again, "third\n") && fileBytes(path) == "later\nthird\n", "openForAppending keeps what the file holds");
    check(GetHandleInformation(again, &flags) && !(flags & HANDLE_FLAG_INHERIT), "openForAppending: not inheritable unless asked");
    CloseHandle(again);
    DeleteFileW(path.c_str());
}

// --- processes -------------------------------------------------------------------------------

struct Child
{
    PROCESS_INFORMATION info{};
    std::uint64_t creationTime = 0;
};

// Starts this program as a child the way the application starts the tunnel client: from a
// process without a console, the child's console without a window, its own process group.
bool startChild(Child &child)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" --child";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | kTunnelClientCreationFlags, nullptr, nullptr, &startup, &child.info))
        return false;
    // The child is running once its record can be read; its creation time identifies it.
    const auto record = runningProcess(child.info.dwProcessId);
    if (!record)
        return false;
    child.creationTime = record->creationTime;
    return true;
}

DWORD endOf(const Child &child)
{
    if (WaitForSingleObject(child.info.hProcess, kChildEndWaitMs) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(child.info.hProcess, &code);
    return code;
}

void release(Child &child)
{
    TerminateProcess(child.info.hProcess, 1); // no-op for one that has ended
    WaitForSingleObject(child.info.hProcess, kChildEndWaitMs);
    CloseHandle(child.info.hThread);
    CloseHandle(child.info.hProcess);
}

bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void processes()
{
    const auto self = runningProcess(GetCurrentProcessId());
    check(self.has_value(), "runningProcess of this process");
    if (self) {
        check(endsWith(lower(self->imagePath), L"win32_system_test.exe"), "runningProcess: image path " + narrow(self->imagePath));
        check(self->creationTime != 0, "runningProcess: creation time");
        check(processIsRunning(self->pid, self->creationTime), "processIsRunning: this process");
        check(!processIsRunning(self->pid, self->creationTime + 1), "processIsRunning: same id, other creation time");
    }
    check(!runningProcess(0), "runningProcess of id 0");
    check(!processIsRunning(0xfffffff0, 1), "processIsRunning of an id no process has");

    // The application is a window program: it has no console of its own.
    FreeConsole();

    Child asked;
    check(startChild(asked), "a child to ask to stop");
    if (asked.creationTime) {
        check(processIsRunning(asked.info.dwProcessId, asked.creationTime), "processIsRunning: the child");
        check(!sendBreakToConsoleProcess(asked.info.dwProcessId, asked.creationTime + 1),
              "sendBreakToConsoleProcess refuses another creation time");
        if (runsUnderWine()) {
            // Wine 8 attaches to the child's console but GenerateConsoleCtrlEvent then fails
            // (ERROR_INVALID_HANDLE), with or without a terminal: only Windows can show this.
            std::printf("skip  sendBreakToConsoleProcess delivering Ctrl+Break: Wine does not deliver console events\n");
        } else {
            check(sendBreakToConsoleProcess(asked.info.dwProcessId, asked.creationTime), "sendBreakToConsoleProcess sends");
            const DWORD code = endOf(asked);
            check(code == kBreakSeenExitCode,
                  "the child saw Ctrl+Break and ended by itself (exit code " + std::to_string(code) + ")");
            check(!processIsRunning(asked.info.dwProcessId, asked.creationTime), "processIsRunning: the child has ended");
            check(!sendBreakToConsoleProcess(asked.info.dwProcessId, asked.creationTime),
                  "sendBreakToConsoleProcess: an ended child");
        }
    }
    release(asked);

    Child killed;
    check(startChild(killed), "a child to end");
    if (killed.creationTime) {
        check(!terminateProcess(killed.info.dwProcessId, killed.creationTime + 1), "terminateProcess refuses another creation time");
        check(processIsRunning(killed.info.dwProcessId, killed.creationTime), "the child still runs");
        check(terminateProcess(killed.info.dwProcessId, killed.creationTime), "terminateProcess ends it");
        const DWORD code = endOf(killed);
        check(code == kKilledExitCode, "the child ended with the kill code (" + std::to_string(code) + ")");
        check(!terminateProcess(killed.info.dwProcessId, killed.creationTime), "terminateProcess: an ended child");
    }
    release(killed);
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event == CTRL_BREAK_EVENT)
        ExitProcess(kBreakSeenExitCode);
    return FALSE;
}

int childMain()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    Sleep(kChildLifetimeMs);
    return int(kTimedOutExitCode);
}

// --- start at login ----------------------------------------------------------------------------

// An XML text as the system's MSXML 6 reads it (in Wine it is libxml2): strict about
// well-formedness, and it resolves the escapes. Needs COM on this thread.
class ParsedXml
{
public:
    explicit ParsedXml(const std::wstring &xml)
    {
        CLSID documentClass{};
        if (FAILED(CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &documentClass))
            || FAILED(CoCreateInstance(documentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                       reinterpret_cast<void **>(&m_document))))
            return;
        BSTR text = SysAllocStringLen(xml.data(), UINT(xml.size()));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        m_wellFormed = text && m_document->loadXML(text, &loaded) == S_OK && loaded == VARIANT_TRUE;
        SysFreeString(text);
    }
    ~ParsedXml()
    {
        if (m_document)
            m_document->Release();
    }
    ParsedXml(const ParsedXml &) = delete;
    ParsedXml &operator=(const ParsedXml &) = delete;

    bool wellFormed() const { return m_wellFormed; }

    // The text of every element of that name, in document order.
    std::vector<std::wstring> texts(const wchar_t *element) const
    {
        std::vector<std::wstring> found;
        BSTR name = SysAllocString(element);
        IXMLDOMNodeList *nodes = nullptr;
        if (m_wellFormed && name && SUCCEEDED(m_document->getElementsByTagName(name, &nodes))) {
            long count = 0;
            nodes->get_length(&count);
            for (long i = 0; i < count; ++i) {
                IXMLDOMNode *node = nullptr;
                BSTR text = nullptr;
                if (SUCCEEDED(nodes->get_item(i, &node)) && node && SUCCEEDED(node->get_text(&text)))
                    found.emplace_back(text ? text : L"");
                SysFreeString(text);
                if (node)
                    node->Release();
            }
            nodes->Release();
        }
        SysFreeString(name);
        return found;
    }

private:
    IXMLDOMDocument *m_document = nullptr;
    bool m_wellFormed = false;
};

using Texts = std::vector<std::wstring>;

struct LogonTaskXmlCase
{
    const char *name;
    std::wstring program;
};

void logonTaskXmlCases()
{
    const std::wstring sid = L"S-1-5-21-1004336348-1177238915-682003330-1001";
    const LogonTaskXmlCase cases[] = {
        {"plain path", L"C:\\Program Files\\Tavrine\\bin\\tavrine.exe"},
        {"path with & < > and quotes", L"C:\\Program Files\\A&B <x> \"q\" 'a'\\tavrine.exe"},
        {"path with an entity look-alike", L"C:\\Tools\\&amp;\\tavrine.exe"},
        {"non-ASCII user folder", L"C:\\Users\\Zo\u00eb\\AppData\\Local\\Tavrine VPN\\tavrine.exe"},
        {"path beyond Latin", L"C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b\\tavrine.exe"},
    };
    for (const auto &c : cases) {
        const std::string what = std::string("logonTaskXml, ") + c.name + ": ";
        const ParsedXml xml(logonTaskXml(sid, c.program, L"--minimized"));
        check(xml.wellFormed(), what + "well-formed");
        if (!xml.wellFormed())
            continue;
        check(xml.texts(L"Command") == Texts{c.program}, what + "the program, read back as given");
        check(xml.texts(L"Arguments") == Texts{L"--minimized"}, what + "--minimized");
        check(xml.texts(L"UserId") == Texts{sid, sid}, what + "the user's SID in trigger and principal");
        check(xml.texts(L"RunLevel") == Texts{L"LeastPrivilege"}, what + "never elevated");
        check(xml.texts(L"LogonType") == Texts{L"InteractiveToken"}, what + "the user's own token");
        check(xml.texts(L"DisallowStartIfOnBatteries") == Texts{L"false"}
                  && xml.texts(L"StopIfGoingOnBatteries") == Texts{L"false"}
                  && xml.texts(L"ExecutionTimeLimit") == Texts{L"PT0S"},
              what + "runs on battery, without a time limit");
        check(xml.texts(L"MultipleInstancesPolicy") == Texts{L"IgnoreNew"}, what + "one instance");
        check(xml.texts(L"Priority") == Texts{L"4"}, what + "normal priority");
    }
    const ParsedXml others(logonTaskXml(L"S-1-<&>", L"C:\\a.exe", L"--x=\"a&b\" 'c'"));
    check(others.texts(L"UserId") == Texts{L"S-1-<&>", L"S-1-<&>"} && others.texts(L"Arguments") == Texts{L"--x=\"a&b\" 'c'"},
          "logonTaskXml escapes the user and the arguments too");
    // The parser's side of the bargain: text that was not escaped is refused.
    check(!ParsedXml(L"<Task><Command>C:\\A&B\\tavrine.exe</Command></Task>").wellFormed(),
          "MSXML refuses an unescaped &, so a missing escape would show");
}

// Registers, finds and deletes a task of a test-only name in the Task Scheduler (Wine's
// service here), made by logonTaskXml for a program that does not exist, so nothing could start
// even if its trigger fired. A task an earlier, failed run left behind is removed first, and
// this run's task at the end whatever failed.
void logonTaskRoundTrip(const std::wstring &sid)
{
    const std::wstring name = L"Tavrine VPN win32_system_test (" + sid + L")";
    const std::wstring program = L"C:\\Program Files\\A&B <x> Zo\u00eb\\no-such-program.exe";
    check(deleteLogonTask(name), "deleteLogonTask: a task that may not exist counts as gone");
    check(logonTaskExists(name) == false, "logonTaskExists: not there before");
    check(registerLogonTask(name, logonTaskXml(sid, program, L"--minimized")), "registerLogonTask");
    check(logonTaskExists(name) == true, "logonTaskExists: there after registering");
    check(registerLogonTask(name, logonTaskXml(sid, program, L"--minimized")), "registerLogonTask again replaces it");
    check(deleteLogonTask(name), "deleteLogonTask");
    check(logonTaskExists(name) == false, "logonTaskExists: gone after deleting");
    check(!registerLogonTask(name, L"<Task><Command>A&B</Command></Task>"), "registerLogonTask refuses a broken definition");
    deleteLogonTask(name);
    check(logonTaskExists(name) == false, "no test task left behind");

    // The uninstaller's sweep: every task of the prefix goes, whoever's, and nothing else.
    const std::wstring prefix = L"Tavrine VPN win32_system_test sweep (";
    const std::wstring other = L"Another program's task";
    const auto xml = logonTaskXml(sid, program, L"--minimized");
    check(registerLogonTask(prefix + sid + L")", xml) && registerLogonTask(prefix + L"S-1-5-21-1-2-3-1001)", xml)
              && registerLogonTask(other, xml),
          "two users' tasks of the prefix and one other task");
    check(deleteLogonTasksNamedFrom(prefix) == 2, "deleteLogonTasksNamedFrom removes both of the prefix");
    check(logonTaskExists(prefix + sid + L")") == false && logonTaskExists(prefix + L"S-1-5-21-1-2-3-1001)") == false,
          "neither is left");
    check(logonTaskExists(other) == true, "the other program's task stays");
    check(deleteLogonTasksNamedFrom(prefix) == 0, "deleteLogonTasksNamedFrom with none left removes nothing");
    deleteLogonTask(other);
}

// Removes a Run value of a test-only name that this test writes first.
void runValueRemoval()
{
    const wchar_t *runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const wchar_t *name = L"Tavrine VPN win32_system_test";
    const std::wstring command = L"\"C:\\Program Files\\Tavrine\\tavrine.exe\" --minimized";
    check(RegSetKeyValueW(HKEY_CURRENT_USER, runKey, name, REG_SZ, command.c_str(),
                          DWORD((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS,
          "a Run value to remove");
    check(deleteCurrentUserRunValue(name), "deleteCurrentUserRunValue removes it");
    check(RegGetValueW(HKEY_CURRENT_USER, runKey, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND,
          "the Run value is gone");
    check(deleteCurrentUserRunValue(name), "deleteCurrentUserRunValue: a value that does not exist counts as gone");
}

void startAtLogin()
{
    const auto sid = currentUserSid();
    check(sid && sid->rfind(L"S-1-", 0) == 0, "currentUserSid: " + (sid ? narrow(*sid) : std::string("nothing")));
    // COM for the XML parser; the calls under test then find it set up, as on the app's thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    check(SUCCEEDED(com), "COM on the test's thread");
    logonTaskXmlCases();
    if (sid)
        logonTaskRoundTrip(*sid);
    runValueRemoval();
    if (SUCCEEDED(com))
        CoUninitialize();
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc > 1 && std::wstring(argv[1]) == L"--child")
        return childMain();
    decoding();
    rightsAndFolders();
    interfaces();
    appending();
    processes();
    startAtLogin();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
