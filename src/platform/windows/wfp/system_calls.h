#pragma once

// The calls to the system that putting up and lifting our filters make: the filtering engine's
// Fwpm* functions, and the look-up of an adapter by its name. block_session.cpp decides what to
// call; WindowsSystemCalls only passes each call on, so that a test can put a recording stand-in
// in its place and read every call (tests/windows/wfp_filters_test.cpp).
//
// Every call answers with the system's status code (ERROR_SUCCESS, FWP_E_*).

#include <winsock2.h>
#include <windows.h>
#include <fwpmu.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrine::platform::wfp {

class SystemCalls
{
public:
    virtual ~SystemCalls() = default;

    // A session with the filtering engine that is not dynamic: what it adds outlives it.
    virtual DWORD openEngine() = 0;
    virtual void closeEngine() = 0;

    virtual DWORD beginTransaction() = 0;
    virtual DWORD commitTransaction() = 0;
    virtual DWORD abortTransaction() = 0;

    virtual DWORD addProvider(const FWPM_PROVIDER0 &provider) = 0;
    virtual DWORD deleteProvider(const GUID &key) = 0;
    virtual DWORD addSublayer(const FWPM_SUBLAYER0 &sublayer) = 0;
    virtual DWORD deleteSublayer(const GUID &key) = 0;
    // ERROR_SUCCESS when the sublayer exists, FWP_E_SUBLAYER_NOT_FOUND when not.
    virtual DWORD findSublayer(const GUID &key) = 0;

    virtual DWORD addFilter(const FWPM_FILTER0 &filter) = 0;
    virtual DWORD deleteFilterById(UINT64 id) = 0;
    virtual DWORD deleteFilterByKey(const GUID &key) = 0;
    // The ids of every filter in the sublayer, all layers.
    virtual DWORD filtersInSublayer(const GUID &sublayer, std::vector<UINT64> &ids) = 0;

    // The app ID by which the engine recognises the program at `path` (FwpmGetAppIdFromFileName0).
    virtual DWORD appIdFromFileName(const std::wstring &path, std::vector<std::uint8_t> &appId) = 0;

    // The LUID of the adapter of that LUID-based name ("ethernet_32769"), only if the adapter
    // exists now; nothing otherwise.
    virtual std::optional<std::uint64_t> adapterLuid(const std::wstring &name) = 0;
};

// The real calls, one engine session at a time.
class WindowsSystemCalls final : public SystemCalls
{
public:
    WindowsSystemCalls() = default;
    ~WindowsSystemCalls() override;
    WindowsSystemCalls(const WindowsSystemCalls &) = delete;
    WindowsSystemCalls &operator=(const WindowsSystemCalls &) = delete;

    DWORD openEngine() override;
    void closeEngine() override;
    DWORD beginTransaction() override;
    DWORD commitTransaction() override;
    DWORD abortTransaction() override;
    DWORD addProvider(const FWPM_PROVIDER0 &provider) override;
    DWORD deleteProvider(const GUID &key) override;
    DWORD addSublayer(const FWPM_SUBLAYER0 &sublayer) override;
    DWORD deleteSublayer(const GUID &key) override;
    DWORD findSublayer(const GUID &key) override;
    DWORD addFilter(const FWPM_FILTER0 &filter) override;
    DWORD deleteFilterById(UINT64 id) override;
    DWORD deleteFilterByKey(const GUID &key) override;
    DWORD filtersInSublayer(const GUID &sublayer, std::vector<UINT64> &ids) override;
    DWORD appIdFromFileName(const std::wstring &path, std::vector<std::uint8_t> &appId) override;
    std::optional<std::uint64_t> adapterLuid(const std::wstring &name) override;

private:
    HANDLE m_engine = nullptr;
};

} // namespace tavrine::platform::wfp
