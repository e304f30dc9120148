#include "platform/windows/service_pipe.h"

#include "platform/windows/win32_system.h"

#include <sddl.h>

#include <memory>

namespace tavrine::platform::win32 {

namespace {

constexpr wchar_t kLocalSystemSid[] = L"S-1-5-18";
// The pipe's buffers: a call is a short line; the service's longest line (the client's log)
// goes through in pieces.
constexpr DWORD kPipeBufferBytes = 64 * 1024;

struct HandleCloser
{
    void operator()(HANDLE handle) const
    {
        if (handle && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

bool isMember(HANDLE token, WELL_KNOWN_SID_TYPE type)
{
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    if (!CreateWellKnownSid(type, nullptr, sid, &size))
        return false;
    BOOL member = FALSE;
    return CheckTokenMembership(token, sid, &member) && member;
}

} // namespace

HANDLE createServicePipe(const std::wstring &name, bool firstInstance)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kServicePipeSddl, SDDL_REVISION_1, &descriptor, nullptr))
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (firstInstance ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    const HANDLE pipe = CreateNamedPipeW(name.c_str(), openMode,
                                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                         PIPE_UNLIMITED_INSTANCES, kPipeBufferBytes, kPipeBufferBytes, 0, &attributes);
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    SetLastError(error);
    return pipe;
}

std::optional<PipeClient> pipeClient(HANDLE serverEnd)
{
    PipeClient client;
    if (!GetNamedPipeClientProcessId(serverEnd, &client.processId))
        return std::nullopt;
    if (!ImpersonateNamedPipeClient(serverEnd))
        return std::nullopt;
    HANDLE rawToken = nullptr;
    // Opened as the service, not as the client: the client's token need not let its own
    // user read it.
    const bool opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &rawToken);
    // Back to the service's own rights before anything else happens on this thread.
    if (!RevertToSelf()) {
        if (opened)
            CloseHandle(rawToken);
        return std::nullopt;
    }
    if (!opened)
        return std::nullopt;
    const std::unique_ptr<void, HandleCloser> token(rawToken);
    // An identification-level token still names its user and groups.
    const auto sid = tokenUserSid(rawToken);
    if (!sid)
        return std::nullopt;
    client.userSid = *sid;
    client.interactive = isMember(rawToken, WinInteractiveSid);
    client.administrator = isMember(rawToken, WinBuiltinAdministratorsSid);
    client.localSystem = client.userSid == kLocalSystemSid;
    return client;
}

bool pipeServerIsLocalSystem(HANDLE clientEnd)
{
    ULONG serverProcessId = 0;
    if (!GetNamedPipeServerProcessId(clientEnd, &serverProcessId))
        return false;
    const std::unique_ptr<void, HandleCloser> process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverProcessId));
    if (!process)
        return false;
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process.get(), TOKEN_QUERY, &rawToken))
        return false;
    const std::unique_ptr<void, HandleCloser> token(rawToken);
    const auto sid = tokenUserSid(rawToken);
    return sid && *sid == kLocalSystemSid;
}

} // namespace tavrine::platform::win32
