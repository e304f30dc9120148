#pragma once

// The system service's named pipe, in plain Win32 without Qt (tested under Wine by
// tests/windows/service_pipe_test.cpp).
//
// Who may open it is the pipe's access list: LocalSystem and administrators fully; users
// logged on at this machine (INTERACTIVE) may read and write, but not make instances of the
// pipe, so no user can stand in for the service while it runs. Clients from other machines are
// refused by the pipe itself. What a caller may change is decided from its token, read while
// impersonating it, never from a process id alone. The app, for its part, talks only to a
// server that runs as LocalSystem, and checks that before it writes anything: a program that
// took the pipe's name while the service was down learns nothing and can impersonate no one.

#include <windows.h>

#include <optional>
#include <string>

namespace tavrine::platform::win32 {

// The access list above, as SDDL. 0x12019b is FILE_GENERIC_READ | FILE_GENERIC_WRITE without
// FILE_CREATE_PIPE_INSTANCE.
inline constexpr wchar_t kServicePipeSddl[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x12019b;;;IU)";

// An instance of the pipe `name` ("\\.\pipe\..."): byte mode, overlapped, local clients only,
// with the access list above. The first instance refuses a name that exists already
// (ERROR_ACCESS_DENIED): someone else made it. INVALID_HANDLE_VALUE on failure, with
// GetLastError() set.
HANDLE createServicePipe(const std::wstring &name, bool firstInstance);

struct PipeClient
{
    DWORD processId = 0;
    std::wstring userSid;
    bool interactive = false;   // logged on at this machine
    bool administrator = false; // an elevated member of Administrators
    bool localSystem = false;
};

// The client at the other end of a connected server instance, from its token. It can be read
// once the client has written to the pipe; nothing before that, or when the client forbade
// impersonation.
std::optional<PipeClient> pipeClient(HANDLE serverEnd);

// Whether the process serving a client's pipe runs as LocalSystem.
bool pipeServerIsLocalSystem(HANDLE clientEnd);

} // namespace tavrine::platform::win32
