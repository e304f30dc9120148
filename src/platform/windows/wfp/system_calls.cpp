/*
 * Forwards each request to the filtering engine through one session handle and hands the status
 * code back unchanged. The handle is the only state: openEngine must succeed before the
 * transaction, provider, sublayer and filter calls, while the app ID and adapter look-ups work
 * without it. Memory the engine allocates for an answer is copied from and freed before the method
 * returns, so callers never own engine memory.
 */
#include "platform/windows/wfp/system_calls.h"

#include "platform/windows/win32_system.h"

namespace tavrine::platform::wfp {

namespace {

constexpr UINT32 kAuthnWinNt = 10; // RPC_C_AUTHN_WINNT
// Filters asked for per enumeration call; the loop ends when the engine hands out none.
constexpr UINT32 kEnumerationBatch = 256;

} // namespace

WindowsSystemCalls::~WindowsSystemCalls()
{
    closeEngine();
}

DWORD WindowsSystemCalls::openEngine()
{
    // Only one handle is kept, so an earlier session is closed first; overwriting it would leak
    // it.
    closeEngine();
    FWPM_SESSION0 session{}; // not dynamic: what we add outlives this handle
    return FwpmEngineOpen0(nullptr, kAuthnWinNt, nullptr, &session, &m_engine);
}

// Clearing the handle makes a second call do nothing, which the destructor relies on after an
// explicit close.
void WindowsSystemCalls::closeEngine()
{
    if (m_engine)
        FwpmEngineClose0(m_engine);
    m_engine = nullptr;
}

DWORD WindowsSystemCalls::beginTransaction()
{
    return FwpmTransactionBegin0(m_engine, 0);
}

DWORD WindowsSystemCalls::commitTransaction()
{
    return FwpmTransactionCommit0(m_engine);
}

DWORD WindowsSystemCalls::abortTransaction()
{
    return FwpmTransactionAbort0(m_engine);
}

DWORD WindowsSystemCalls::addProvider(const FWPM_PROVIDER0 &provider)
{
    return FwpmProviderAdd0(m_engine, &provider, nullptr);
}

DWORD WindowsSystemCalls::deleteProvider(const GUID &key)
{
    return FwpmProviderDeleteByKey0(m_engine, &key);
}

DWORD WindowsSystemCalls::addSublayer(const FWPM_SUBLAYER0 &sublayer)
{
    return FwpmSubLayerAdd0(m_engine, &sublayer, nullptr);
}

DWORD WindowsSystemCalls::deleteSublayer(const GUID &key)
{
    return FwpmSubLayerDeleteByKey0(m_engine, &key);
}

// Asks only whether the sublayer exists. The engine still hands out a copy of it, which has to be
// freed.
DWORD WindowsSystemCalls::findSublayer(const GUID &key)
{
    FWPM_SUBLAYER0 *sublayer = nullptr;
    const DWORD status = FwpmSubLayerGetByKey0(m_engine, &key, &sublayer);
    if (sublayer)
        FwpmFreeMemory0(reinterpret_cast<void **>(&sublayer));
    return status;
}

DWORD WindowsSystemCalls::addFilter(const FWPM_FILTER0 &filter)
{
    // The id given to the new filter is not asked for; filtersInSublayer can find it later.
    return FwpmFilterAdd0(m_engine, &filter, nullptr, nullptr);
}

DWORD WindowsSystemCalls::deleteFilterById(UINT64 id)
{
    return FwpmFilterDeleteById0(m_engine, id);
}

DWORD WindowsSystemCalls::deleteFilterByKey(const GUID &key)
{
    return FwpmFilterDeleteByKey0(m_engine, &key);
}

// Adds to `ids` without clearing it. If a later batch fails, the ids from earlier batches stay in
// the list, so the status must be checked first.
DWORD WindowsSystemCalls::filtersInSublayer(const GUID &sublayer, std::vector<UINT64> &ids)
{
    HANDLE enumeration = nullptr;
    // The null template enumerates the filters of all sublayers; the loop below picks out the
    // wanted ones.
    if (const DWORD status = FwpmFilterCreateEnumHandle0(m_engine, nullptr, &enumeration); status != ERROR_SUCCESS)
        return status;
    DWORD status = ERROR_SUCCESS;
    for (;;) {
        FWPM_FILTER0 **filters = nullptr;
        UINT32 count = 0;
        // With 600 filters the batches hold 256, 256 and 88, and a fourth call returning 0 ends
        // the loop.
        status = FwpmFilterEnum0(m_engine, enumeration, kEnumerationBatch, &filters, &count);
        for (UINT32 i = 0; status == ERROR_SUCCESS && i < count; ++i) {
            if (IsEqualGUID(filters[i]->subLayerKey, sublayer))
                ids.push_back(filters[i]->filterId);
        }
        // Each batch is a separate allocation, so it is freed before the loop can end or ask for
        // the next.
        if (filters)
            FwpmFreeMemory0(reinterpret_cast<void **>(&filters));
        if (status != ERROR_SUCCESS || count == 0)
            break;
    }
    FwpmFilterDestroyEnumHandle0(m_engine, enumeration);
    return status;
}

// `appId` is replaced only on success and otherwise keeps what it held.
DWORD WindowsSystemCalls::appIdFromFileName(const std::wstring &path, std::vector<std::uint8_t> &appId)
{
    FWP_BYTE_BLOB *blob = nullptr;
    const DWORD status = FwpmGetAppIdFromFileName0(path.c_str(), &blob);
    if (status == ERROR_SUCCESS && blob && blob->data)
        appId.assign(blob->data, blob->data + blob->size);
    if (blob)
        FwpmFreeMemory0(reinterpret_cast<void **>(&blob));
    return status;
}

std::optional<std::uint64_t> WindowsSystemCalls::adapterLuid(const std::wstring &name)
{
    const auto luid = win32::interfaceLuid(name);
    if (!luid)
        return std::nullopt;
    return luid->Value;
}

} // namespace tavrine::platform::wfp
