#include "platform/windows/system_service.h"

#include <memory>
#include <mutex>
#include <type_traits>

namespace tavrine::platform::win32 {

namespace {

// What the manager is told to wait for before it takes the service for hung: the start is a
// few reads; the stop leaves the tunnel as it is and only closes the pipe.
constexpr DWORD kStartWaitHintMs = 30000;
constexpr DWORD kStopWaitHintMs = 30000;
// How often a stop is looked at while it is waited for.
constexpr DWORD kStopPollMs = 100;
// A failed service is started again after these pauses; counted afresh after a day.
constexpr DWORD kFirstRestartMs = 1000;
constexpr DWORD kLaterRestartMs = 5000;
constexpr DWORD kFailureCountResetSeconds = 24 * 60 * 60;

using ServiceHandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, decltype(&CloseServiceHandle)>;
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, decltype(&CloseHandle)>;

ServiceHandle manager(DWORD access)
{
    return {OpenSCManagerW(nullptr, nullptr, access), &CloseServiceHandle};
}

ServiceHandle openService(SC_HANDLE manager, const std::wstring &name, DWORD access)
{
    return {OpenServiceW(manager, name.c_str(), access), &CloseServiceHandle};
}

DWORD lastErrorOr(DWORD fallback)
{
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? fallback : error;
}

// The process that runs the service now; 0 when none does.
DWORD serviceProcessId(SC_HANDLE service)
{
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status), sizeof status, &needed))
        return 0;
    return status.dwProcessId;
}

// `processId`: the service's process as it was before the stop was asked for, if known.
DWORD waitUntilStopped(SC_HANDLE service, DWORD timeoutMs, DWORD processId)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    for (;;) {
        if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(&status), sizeof status,
                                  &needed))
            return lastErrorOr(ERROR_GEN_FAILURE);
        if (status.dwProcessId)
            processId = status.dwProcessId;
        if (status.dwCurrentState == SERVICE_STOPPED)
            break;
        if (GetTickCount64() >= deadline)
            return ERROR_TIMEOUT;
        Sleep(kStopPollMs);
    }
    // Stopped is reported just before the program ends: its files are free once it has.
    if (processId) {
        const Handle process{OpenProcess(SYNCHRONIZE, FALSE, processId), &CloseHandle};
        const ULONGLONG now = GetTickCount64();
        if (process && WaitForSingleObject(process.get(), now < deadline ? DWORD(deadline - now) : 0) == WAIT_TIMEOUT)
            return ERROR_TIMEOUT;
    }
    return ERROR_SUCCESS;
}

// The one service this process runs, for the manager's callbacks.
struct RunningService
{
    std::wstring name;
    ServiceRun service;
    SERVICE_STATUS_HANDLE statusHandle = nullptr;
    std::mutex statusLock; // reported from the service's thread and the control thread
    SERVICE_STATUS status{};
};
RunningService g_running;

void reportStatus(DWORD state, int exitCode = 0, DWORD waitHintMs = 0)
{
    const std::lock_guard lock(g_running.statusLock);
    auto &status = g_running.status;
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    status.dwServiceSpecificExitCode = DWORD(exitCode);
    const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
    status.dwCheckPoint = pending ? status.dwCheckPoint + 1 : 0;
    status.dwWaitHint = waitHintMs;
    SetServiceStatus(g_running.statusHandle, &status);
}

DWORD WINAPI controlHandler(DWORD control, DWORD, void *, void *)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        reportStatus(SERVICE_STOP_PENDING, 0, kStopWaitHintMs);
        g_running.service.stop();
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI serviceMain(DWORD, LPWSTR *)
{
    g_running.statusHandle = RegisterServiceCtrlHandlerExW(g_running.name.c_str(), controlHandler, nullptr);
    if (!g_running.statusHandle)
        return;
    reportStatus(SERVICE_START_PENDING, 0, kStartWaitHintMs);
    const int exitCode = g_running.service.run([] { reportStatus(SERVICE_RUNNING); });
    reportStatus(SERVICE_STOPPED, exitCode);
}

} // namespace

DWORD installService(const ServiceRegistration &registration)
{
    const auto services = manager(SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
    if (!services)
        return lastErrorOr(ERROR_ACCESS_DENIED);
    // Quoted: Program Files has a space, and an unquoted path would let a program at
    // C:\Program.exe run in the service's place.
    std::wstring commandLine = L"\"" + registration.program + L"\"";
    if (!registration.arguments.empty())
        commandLine += L" " + registration.arguments;
    constexpr DWORD kAccess = SERVICE_CHANGE_CONFIG | SERVICE_START | SERVICE_QUERY_STATUS;
    ServiceHandle service{CreateServiceW(services.get(), registration.name.c_str(), registration.displayName.c_str(),
                                         kAccess, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                         commandLine.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr),
                          &CloseServiceHandle};
    if (!service) {
        if (GetLastError() != ERROR_SERVICE_EXISTS)
            return lastErrorOr(ERROR_GEN_FAILURE);
        // An earlier version's registration: brought up to date, account included.
        service = openService(services.get(), registration.name, kAccess);
        if (!service)
            return lastErrorOr(ERROR_GEN_FAILURE);
        if (!ChangeServiceConfigW(service.get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                  commandLine.c_str(), nullptr, nullptr, nullptr, L"LocalSystem", nullptr,
                                  registration.displayName.c_str()))
            return lastErrorOr(ERROR_GEN_FAILURE);
    }
    std::wstring description = registration.description;
    SERVICE_DESCRIPTIONW describedAs{description.data()};
    if (!ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &describedAs))
        return lastErrorOr(ERROR_GEN_FAILURE);
    // A service that ends without being asked to is started again: without it nothing could
    // connect, and a kill switch's block would stay without anyone to lift it.
    SC_ACTION actions[] = {{SC_ACTION_RESTART, kFirstRestartMs},
                           {SC_ACTION_RESTART, kLaterRestartMs},
                           {SC_ACTION_RESTART, kLaterRestartMs}};
    SERVICE_FAILURE_ACTIONSW onFailure{kFailureCountResetSeconds, nullptr, nullptr, DWORD(std::size(actions)), actions};
    if (!ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_FAILURE_ACTIONS, &onFailure))
        return lastErrorOr(ERROR_GEN_FAILURE);
    if (!StartServiceW(service.get(), 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING)
        return lastErrorOr(ERROR_GEN_FAILURE);
    return ERROR_SUCCESS;
}

DWORD stopService(const std::wstring &name, DWORD timeoutMs)
{
    const auto services = manager(SC_MANAGER_CONNECT);
    if (!services)
        return lastErrorOr(ERROR_ACCESS_DENIED);
    const auto service = openService(services.get(), name, SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (!service)
        return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? ERROR_SUCCESS : lastErrorOr(ERROR_GEN_FAILURE);
    // Read before the stop: a quick one is reported stopped while its program is still ending,
    // and only then are its files free.
    const DWORD processId = serviceProcessId(service.get());
    SERVICE_STATUS status{};
    if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
        const DWORD error = GetLastError();
        // Stopping already, or starting (it takes no stop before it runs): waited for below.
        if (error != ERROR_SERVICE_NOT_ACTIVE && error != ERROR_SERVICE_CANNOT_ACCEPT_CTRL)
            return lastErrorOr(ERROR_GEN_FAILURE);
        if (error == ERROR_SERVICE_CANNOT_ACCEPT_CTRL && QueryServiceStatus(service.get(), &status) &&
            status.dwCurrentState == SERVICE_START_PENDING) {
            const ULONGLONG deadline = GetTickCount64() + timeoutMs;
            while (QueryServiceStatus(service.get(), &status) && status.dwCurrentState == SERVICE_START_PENDING &&
                   GetTickCount64() < deadline)
                Sleep(kStopPollMs);
            if (status.dwCurrentState == SERVICE_RUNNING && !ControlService(service.get(), SERVICE_CONTROL_STOP, &status))
                return lastErrorOr(ERROR_GEN_FAILURE);
        }
    }
    return waitUntilStopped(service.get(), timeoutMs, processId);
}

DWORD removeService(const std::wstring &name, DWORD timeoutMs)
{
    if (const DWORD stopped = stopService(name, timeoutMs); stopped != ERROR_SUCCESS)
        return stopped;
    const auto services = manager(SC_MANAGER_CONNECT);
    if (!services)
        return lastErrorOr(ERROR_ACCESS_DENIED);
    const auto service = openService(services.get(), name, DELETE);
    if (!service)
        return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? ERROR_SUCCESS : lastErrorOr(ERROR_GEN_FAILURE);
    if (!DeleteService(service.get()) && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE)
        return lastErrorOr(ERROR_GEN_FAILURE);
    return ERROR_SUCCESS;
}

bool runAsService(const std::wstring &name, ServiceRun service)
{
    g_running.name = name;
    g_running.service = std::move(service);
    SERVICE_TABLE_ENTRYW table[] = {{g_running.name.data(), serviceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherW(table);
}

} // namespace tavrine::platform::win32
