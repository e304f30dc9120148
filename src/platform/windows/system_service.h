#pragma once

// tavrine-service.exe as a Windows service, in plain Win32 without Qt (tested under Wine by
// tests/windows/system_service_test.cpp): its registration with the service control manager
// (done by the installer through the program itself, undone by the uninstaller) and its run
// under the manager's control.

#include <windows.h>

#include <functional>
#include <string>

namespace tavrine::platform::win32 {

// The name the service is registered under.
inline constexpr wchar_t kServiceName[] = L"TavrineService";

struct ServiceRegistration
{
    std::wstring name = kServiceName;
    std::wstring displayName;
    std::wstring description;
    std::wstring program;   // the full path of the service's program
    std::wstring arguments; // what the manager starts it with, after the program
};

// Registers the service (or brings an existing registration up to date), to start with
// Windows as LocalSystem and to be started again by the manager when it fails, and starts it.
// ERROR_SUCCESS, or the Win32 error of the step that failed.
DWORD installService(const ServiceRegistration &registration);

// Stops the service and waits until it has stopped, at most `timeoutMs`. ERROR_SUCCESS also
// when it was not running or is not registered.
DWORD stopService(const std::wstring &name, DWORD timeoutMs);

// Stops the service (as stopService) and removes its registration. ERROR_SUCCESS also when it
// was not registered.
DWORD removeService(const std::wstring &name, DWORD timeoutMs);

struct ServiceRun
{
    // Serves until `stop` makes it return, and returns the service's exit code (0: stopped as
    // asked). It calls `reportRunning` once it serves. It runs on a thread of the manager's.
    std::function<int(const std::function<void()> &reportRunning)> run;
    // Called on the manager's control thread when the service is to stop (asked, or Windows
    // shuts down): it makes `run` return soon. It comes only after `run` has reported running.
    std::function<void()> stop;
};

// Hands this process to the service control manager as the service `name`, runs it, and
// returns when it has stopped. False when this process was not started by the manager
// (ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) or could not run as the service, with GetLastError() set.
bool runAsService(const std::wstring &name, ServiceRun service);

} // namespace tavrine::platform::win32
