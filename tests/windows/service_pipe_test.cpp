// The system service's named pipe (src/platform/windows/service_pipe.*), built by mingw-w64 and
// run under Wine (tools/run-under-wine.sh): the pipe made with its access list, a second
// service refused the name (on Windows; Wine makes it), a client of this process read from its
// token once it has written, and the client's check of the server. Plain C++: no Windows Qt
// exists here.
//
// Usage: service_pipe_test.exe    exit code 0 when every case passes

#include "platform/windows/service_pipe.h"
#include "platform/windows/win32_system.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <string>

using namespace tavrine::platform::win32;

namespace {

// Far more than Wine takes to connect a pipe on the same machine.
constexpr DWORD kConnectWaitMs = 10000;

int g_failed = 0;
int g_passed = 0;

void check(bool ok, const std::string &what)
{
    std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what.c_str());
    (ok ? g_passed : g_failed) += 1;
}

std::string narrow(const std::wstring &text)
{
    std::string bytes;
    for (wchar_t c : text)
        bytes += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
    return bytes;
}

bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// A pipe name of this run's own, so that runs side by side do not meet.
std::wstring pipeName()
{
    return L"\\\\.\\pipe\\tavrine-service-pipe-test-" + std::to_wstring(GetCurrentProcessId());
}

// The access list the pipe really has, read back as SDDL.
std::wstring accessListOf(HANDLE pipe)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return {};
    LPWSTR text = nullptr;
    std::wstring sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        sddl = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return sddl;
}

// Waits for a client on an overlapped server instance; true once one is there.
bool awaitClient(HANDLE server)
{
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool connected = ConnectNamedPipe(server, &overlapped) != FALSE;
    if (!connected) {
        const DWORD error = GetLastError();
        if (error == ERROR_PIPE_CONNECTED) {
            connected = true;
        } else if (error == ERROR_IO_PENDING && WaitForSingleObject(overlapped.hEvent, kConnectWaitMs) == WAIT_OBJECT_0) {
            DWORD ignored = 0;
            connected = GetOverlappedResult(server, &overlapped, &ignored, FALSE) != FALSE;
        }
    }
    CloseHandle(overlapped.hEvent);
    return connected;
}

bool readByte(HANDLE server)
{
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    char byte = 0;
    DWORD read = 0;
    bool done = ReadFile(server, &byte, 1, &read, &overlapped) != FALSE;
    if (!done && GetLastError() == ERROR_IO_PENDING && WaitForSingleObject(overlapped.hEvent, kConnectWaitMs) == WAIT_OBJECT_0)
        done = GetOverlappedResult(server, &overlapped, &read, FALSE) != FALSE;
    CloseHandle(overlapped.hEvent);
    return done && read == 1;
}

DWORD WINAPI connectAndWrite(void *name)
{
    const HANDLE client = CreateFileW(static_cast<const wchar_t *>(name), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (client == INVALID_HANDLE_VALUE)
        return 1;
    const bool serverIsSystem = pipeServerIsLocalSystem(client);
    DWORD written = 0;
    WriteFile(client, "x", 1, &written, nullptr);
    // Held open until the server has read the client's token.
    Sleep(kConnectWaitMs / 5);
    CloseHandle(client);
    return serverIsSystem ? 2 : 0;
}

void thePipeAndItsClient()
{
    const std::wstring name = pipeName();
    const HANDLE first = createServicePipe(name, true);
    check(first != INVALID_HANDLE_VALUE, "the first instance is made (error " + std::to_string(GetLastError()) + ")");
    if (first == INVALID_HANDLE_VALUE)
        return;
    const std::wstring acl = accessListOf(first);
    check(acl.find(L"(A;;0x12019b;;;IU)") != std::wstring::npos && acl.find(L";;;WD)") == std::wstring::npos,
          "interactive users may read and write, but not make instances; nobody else may: " + narrow(acl));

    const HANDLE taken = createServicePipe(name, true);
    const DWORD takenError = GetLastError();
    if (underWine()) {
        // Wine (8.0) makes it anyway: FILE_FLAG_FIRST_PIPE_INSTANCE is real Windows' to prove.
        std::printf("note  under Wine a first instance of a name that exists is %s\n",
                    taken == INVALID_HANDLE_VALUE ? "refused" : "made");
    } else {
        check(taken == INVALID_HANDLE_VALUE && takenError == ERROR_ACCESS_DENIED,
              "a second service does not take a name that exists");
    }
    if (taken != INVALID_HANDLE_VALUE)
        CloseHandle(taken);
    const HANDLE second = createServicePipe(name, false);
    check(second != INVALID_HANDLE_VALUE, "the service makes further instances of its own pipe");
    if (second != INVALID_HANDLE_VALUE)
        CloseHandle(second);

    std::wstring threadName = name;
    const HANDLE thread = CreateThread(nullptr, 0, connectAndWrite, threadName.data(), 0, nullptr);
    const bool connected = awaitClient(first);
    check(connected, "a client of this machine connects");
    if (connected && readByte(first)) {
        const auto client = pipeClient(first);
        const auto ownSid = currentUserSid();
        check(client.has_value(), "the client is read from its token once it has written");
        if (client) {
            check(client->processId == GetCurrentProcessId(), "the client's process is this one");
            check(ownSid && client->userSid == *ownSid, "the client's user is this process's: " + narrow(client->userSid));
            check(!client->localSystem, "a user's client is not LocalSystem");
            std::printf("      interactive %d, administrator %d (as Wine's user has them)\n", client->interactive,
                        client->administrator);
        }
    }
    WaitForSingleObject(thread, kConnectWaitMs);
    DWORD clientResult = 1;
    GetExitCodeThread(thread, &clientResult);
    check(clientResult == 0, "the client sees a server that is not LocalSystem as not the service");
    CloseHandle(thread);
    CloseHandle(first);
}

} // namespace

int wmain()
{
    thePipeAndItsClient();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
