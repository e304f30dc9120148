// tavrine-service.exe's life as a Windows service (src/platform/windows/system_service.*), built
// by mingw-w64 and run under Wine, whose service control manager starts and stops it for real:
// this program registers itself as a service, which the manager starts with --serve; it is
// brought up to date while it runs, stopped and waited for, run again to fail with an exit
// code the manager keeps, and removed. Plain C++: no Windows Qt exists here.
//
// Usage: system_service_test.exe    exit code 0 when every case passes

#include "platform/windows/system_service.h"

#include <cstdio>
#include <optional>
#include <string>

using namespace tavrine::platform::win32;

namespace {

// Far more than Wine's manager takes to start or stop a small program.
constexpr DWORD kServiceWaitMs = 30000;
// Pause between two looks at the journal; with a limit of 30000 ms, journalSays looks about 300
// times at most before it gives up.
constexpr DWORD kPollMs = 100;
// Shared by both sides of the program: the driver registers, stops and removes the service under
// this name, and the served process gives the same name to runAsService.
constexpr wchar_t kTestServiceName[] = L"TavrineServiceTest";

// These count in the driver only. The served process has its own copies and never uses them; it
// answers through the journal and its exit code.
int g_failed = 0;
int g_passed = 0;

// A failed case is counted and the run goes on, so the later cases still execute, the removal of
// the service among them.
void check(bool ok, const std::string &what)
{
    std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what.c_str());
    // Output sent to a file or a pipe is buffered; flushing shows how far the run got while a
    // later case is still waiting for the manager.
    std::fflush(stdout);
    (ok ? g_passed : g_failed) += 1;
}

// The driver registers its own executable as the service, so one program plays both parts and
// wmain tells them apart by the arguments.
std::wstring ownPath()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The returned length bounds the string, so a failed call, which returns 0, gives an empty
    // path.
    return {path, length};
}

// Where the served process says what it did: the driver's temporary folder, named to it on
// the service's command line.
std::wstring journalPath()
{
    // The process id in the name keeps runs side by side apart. The served process has another id
    // and would work out another name, which is why it must be handed this one.
    wchar_t folder[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder, length) + L"tavrine-system-service-test-" + std::to_wstring(GetCurrentProcessId()) +
           L".txt";
}

std::string journal(const std::wstring &path)
{
    // Sharing for writing lets the driver read while the service may have the file open to append.
    // A file that is not there yet reads as empty, which journalSays takes as "not said yet".
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    // One read of up to 4096 bytes is enough: a whole run writes "running" and "stopped", 16 bytes
    // with their line ends.
    char buffer[4096];
    DWORD read = 0;
    const bool ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return ok ? std::string(buffer, read) : std::string();
}

void note(const std::wstring &path, const std::string &what)
{
    // Append access adds each note after the earlier ones, and OPEN_ALWAYS makes the file on the
    // first. A note that cannot be written is dropped, and the driver's check for it then fails.
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string line = what + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(file);
}

bool journalSays(const std::wstring &path, const std::string &what)
{
    // The journal is read before the deadline is looked at, so a line already there is found
    // without a pause.
    const ULONGLONG deadline = GetTickCount64() + kServiceWaitMs;
    while (journal(path).find(what) == std::string::npos) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(kPollMs);
    }
    return true;
}

// --- the served side ------------------------------------------------------------------------

HANDLE g_stopAsked = nullptr;

int serve(const std::wstring &journalFile, int exitCode)
{
    // Made before runAsService so that the stop callback finds it. It is a manual-reset event: a
    // stop that comes before run reaches its wait leaves it set, and the wait then ends at once.
    g_stopAsked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const bool ran = runAsService(kTestServiceName, {
        .run = [&](const std::function<void()> &reportRunning) {
            // Reported before the note is written, so a driver that finds "running" in the journal
            // knows the report has been made.
            reportRunning();
            note(journalFile, "running");
            WaitForSingleObject(g_stopAsked, INFINITE);
            note(journalFile, "stopped");
            return exitCode;
        },
        .stop = [] { SetEvent(g_stopAsked); },
    });
    return ran ? 0 : 2;
}

// --- the driver -----------------------------------------------------------------------------

std::optional<SERVICE_STATUS> statusOf(const wchar_t *name)
{
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    const SC_HANDLE service = manager ? OpenServiceW(manager, name, SERVICE_QUERY_STATUS) : nullptr;
    SERVICE_STATUS status{};
    const bool read = service && QueryServiceStatus(service, &status);
    // Kept before the handles are closed, since closing them may change the last error, and set
    // again for the caller, who tells a service that does not exist from other failures by it.
    const DWORD error = GetLastError();
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    SetLastError(error);
    return read ? std::optional(status) : std::nullopt;
}

std::wstring commandLineOf(const wchar_t *name)
{
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    const SC_HANDLE service = manager ? OpenServiceW(manager, name, SERVICE_QUERY_CONFIG) : nullptr;
    std::wstring commandLine;
    // The structure sits at the front of the buffer and its strings lie behind it, hence the
    // alignment and the size. The path points into this buffer and is copied before the function
    // returns.
    alignas(QUERY_SERVICE_CONFIGW) BYTE buffer[8192];
    auto *config = reinterpret_cast<QUERY_SERVICE_CONFIGW *>(buffer);
    DWORD needed = 0;
    if (service && QueryServiceConfigW(service, config, sizeof buffer, &needed)) {
        commandLine = config->lpBinaryPathName;
        // Added to the path so that a single comparison with the expected command line also fails
        // when the start type is wrong.
        if (config->dwStartType != SERVICE_AUTO_START)
            commandLine += L" (not started with Windows)";
    }
    if (service)
        CloseServiceHandle(service);
    if (manager)
        CloseServiceHandle(manager);
    return commandLine;
}

std::string narrow(const std::wstring &text)
{
    std::string bytes;
    for (wchar_t c : text)
        bytes += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
    return bytes;
}

void aServiceRunAndStopped()
{
    // Cleared first, so an error left by an earlier call cannot pass for the one expected here.
    SetLastError(ERROR_SUCCESS);
    check(!runAsService(kTestServiceName, {}) && GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT,
          "a program started from a console is told it is not a service");

    const auto journalFile = journalPath();
    DeleteFileW(journalFile.c_str());
    // The service's command line ends in --serve, the quoted journal path and 0, which wmain
    // passes to serve as the journal and the exit code to end with.
    ServiceRegistration registration{
        .name = kTestServiceName,
        .displayName = L"Tavrine VPN service test",
        .description = L"Registered by the service test; removed at its end.",
        .program = ownPath(),
        .arguments = L"--serve \"" + journalFile + L"\" 0",
    };
    check(installService(registration) == ERROR_SUCCESS, "the service is registered and started");
    check(journalSays(journalFile, "running"), "the manager runs it: it reports running");
    const auto commandLine = commandLineOf(kTestServiceName);
    check(commandLine == L"\"" + registration.program + L"\" " + registration.arguments,
          "started with Windows, its program quoted: " + narrow(commandLine));

    check(installService(registration) == ERROR_SUCCESS, "registering it again while it runs brings it up to date");
    check(stopService(kTestServiceName, kServiceWaitMs) == ERROR_SUCCESS, "a stop is waited for");
    // Read once, without polling: stopService has waited for the end, and "stopped" is written
    // before run returns.
    check(journal(journalFile).find("stopped") != std::string::npos, "the service was asked to stop and ended");
    auto status = statusOf(kTestServiceName);
    check(status && status->dwCurrentState == SERVICE_STOPPED && status->dwWin32ExitCode == NO_ERROR,
          "the manager has it stopped without an error");
    check(stopService(kTestServiceName, kServiceWaitMs) == ERROR_SUCCESS, "stopping a stopped service is no error");

    registration.arguments = L"--serve \"" + journalFile + L"\" 3";
    // Without this the "running" of the first run would satisfy journalSays before the changed
    // service had started.
    DeleteFileW(journalFile.c_str());
    check(installService(registration) == ERROR_SUCCESS && journalSays(journalFile, "running"),
          "an earlier registration is changed and started");
    check(stopService(kTestServiceName, kServiceWaitMs) == ERROR_SUCCESS, "and stopped");
    status = statusOf(kTestServiceName);
    // The 3 on the command line comes back from run and must reach the manager as a
    // service-specific code, with the general code saying where to look.
    check(status && status->dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR && status->dwServiceSpecificExitCode == 3,
          "the manager keeps the exit code of a service that failed");

    check(removeService(kTestServiceName, kServiceWaitMs) == ERROR_SUCCESS, "the service is removed");
    SetLastError(ERROR_SUCCESS);
    // statusOf gives nothing on every kind of failure, so the last error has to show that the
    // service is gone and not merely out of reach.
    check(!statusOf(kTestServiceName) && GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST, "and is no longer registered");
    check(removeService(kTestServiceName, kServiceWaitMs) == ERROR_SUCCESS, "removing it again is no error");
    check(stopService(kTestServiceName, kServiceWaitMs) == ERROR_SUCCESS, "nor is stopping a service that is not there");
    DeleteFileW(journalFile.c_str());
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    // The manager's start gives four arguments: the program, --serve, the journal and the exit
    // code. Any other command line runs the driver.
    if (argc == 4 && std::wstring(argv[1]) == L"--serve")
        return serve(argv[2], _wtoi(argv[3]));
    aServiceRunAndStopped();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
