/*
 * Changes persistent firewall filters in two sublayers, one for the kill switch and one for
 * unreachable routes, under one shared provider. An operation opens an engine session and, when it
 * changes filters, runs its steps as a lambda in a transaction that the first failing status
 * aborts. Creation goes provider, sublayer, filters; removal goes the other way round, because the
 * engine refuses to delete an object that others still refer to. Kill switch filters are found
 * again through their sublayer, a single unreachable block through keys computed from its prefix.
 */
#include "platform/windows/wfp/block_session.h"

#include "platform/windows/wfp/engine_filter.h"
#include "platform/windows/wfp/filter_plan.h"

#include <cstdio>

namespace tavrine::platform::wfp {

namespace {

constexpr UINT32 kPersistent = 0x00000001; // FWPM_{PROVIDER,SUBLAYER}_FLAG_PERSISTENT
// Sublayers are evaluated from the highest weight down; ours come first.
constexpr UINT16 kKillSwitchSublayerWeight = 0xFFFF;
// A permit in the kill switch's sublayer does not end the evaluation: this one is still asked, and
// its block wins.
constexpr UINT16 kUnreachableSublayerWeight = 0xFFFE;
// No route table comes near this; an unreachable block that would need more filters is refused
// rather than cut short.
constexpr std::size_t kMostUnreachableFilters = 4096;

// Pads to at least eight digits: code 5 reads 0x00000005, and those ten characters and the
// terminator fit the buffer.
std::wstring hex(DWORD code)
{
    wchar_t text[16] = {};
    std::swprintf(text, sizeof text / sizeof *text, L"0x%08lx", static_cast<unsigned long>(code));
    return text;
}

std::wstring refusal(DWORD code)
{
    return L"the Windows firewall refused the change (" + hex(code) + L")";
}

std::wstring unreachable(DWORD code)
{
    return L"the Windows firewall could not be reached (" + hex(code) + L")";
}

// One session with the engine for the lifetime of this object.
class EngineSession
{
public:
    // A failed open is kept as a status, not thrown, so status() has to be checked before the
    // engine is asked for anything else.
    explicit EngineSession(SystemCalls &system) : m_system(system), m_status(system.openEngine()) {}
    ~EngineSession()
    {
        if (m_status == ERROR_SUCCESS)
            m_system.closeEngine();
    }
    // A copy would close the same engine session twice.
    EngineSession(const EngineSession &) = delete;
    EngineSession &operator=(const EngineSession &) = delete;

    DWORD status() const { return m_status; }

private:
    SystemCalls &m_system;
    DWORD m_status;
};

// Runs `change` in one transaction of the open session; the change's status decides between
// commit and abort. Returns the first status that was not success.
template <typename Change>
DWORD inTransaction(SystemCalls &system, Change change)
{
    if (const DWORD status = system.beginTransaction(); status != ERROR_SUCCESS)
        return status;
    // `change` must hand back its first error: success returned after a failed step would commit a
    // half-done change.
    if (const DWORD status = change(); status != ERROR_SUCCESS) {
        system.abortTransaction();
        return status;
    }
    // The commit can fail too, so its status is the result of the whole change.
    return system.commitTransaction();
}

// In a session of its own; what went wrong, in words, or nothing.
template <typename Change>
std::wstring inSessionTransaction(SystemCalls &system, Change change)
{
    const EngineSession session(system);
    if (session.status() != ERROR_SUCCESS)
        return unreachable(session.status());
    const DWORD status = inTransaction(system, change);
    return status == ERROR_SUCCESS ? std::wstring() : refusal(status);
}

DWORD ensureProvider(SystemCalls &system)
{
    FWPM_PROVIDER0 provider{};
    provider.providerKey = kProvider;
    provider.displayData.name = const_cast<wchar_t *>(L"Tavrine VPN");
    provider.flags = kPersistent;
    const DWORD status = system.addProvider(provider);
    // A provider left by an earlier change serves as well as a new one, so this can be called
    // before every addition.
    return status == DWORD(FWP_E_ALREADY_EXISTS) ? ERROR_SUCCESS : status;
}

DWORD ensureSublayer(SystemCalls &system, const GUID &key, const wchar_t *name, UINT16 weight)
{
    // The sublayer refers to the provider by key, so the provider has to exist first.
    if (const DWORD status = ensureProvider(system); status != ERROR_SUCCESS)
        return status;
    FWPM_SUBLAYER0 sublayer{};
    // The engine's structure wants a pointer to a non-const GUID, hence a local copy that lives
    // until addSublayer returns.
    GUID provider = kProvider;
    sublayer.subLayerKey = key;
    sublayer.displayData.name = const_cast<wchar_t *>(name);
    // Persistent filters can only be put in a sublayer that is persistent itself.
    sublayer.flags = kPersistent;
    sublayer.providerKey = &provider;
    sublayer.weight = weight;
    const DWORD status = system.addSublayer(sublayer);
    return status == DWORD(FWP_E_ALREADY_EXISTS) ? ERROR_SUCCESS : status;
}

DWORD deleteFiltersIn(SystemCalls &system, const GUID &sublayer)
{
    // The ids are collected in full before the first deletion, so the list does not change while
    // it is walked.
    std::vector<UINT64> ids;
    if (const DWORD status = system.filtersInSublayer(sublayer, ids); status != ERROR_SUCCESS)
        return status;
    for (const UINT64 id : ids) {
        if (const DWORD status = system.deleteFilterById(id); status != ERROR_SUCCESS)
            return status;
    }
    return ERROR_SUCCESS;
}

// Removes the sublayer, and the provider too once neither of our sublayers is left.
DWORD deleteSublayer(SystemCalls &system, const GUID &key, const GUID &otherSublayer)
{
    // A missing sublayer is no error, and the provider is still looked at: it may be the last
    // thing left.
    DWORD status = system.deleteSublayer(key);
    if (status != ERROR_SUCCESS && status != DWORD(FWP_E_SUBLAYER_NOT_FOUND))
        return status;
    status = system.findSublayer(otherSublayer);
    if (status == ERROR_SUCCESS)
        return ERROR_SUCCESS; // still in use
    // An unclear answer about the other sublayer is a failure, not a sign that the provider is
    // free to go.
    if (status != DWORD(FWP_E_SUBLAYER_NOT_FOUND))
        return status;
    status = system.deleteProvider(kProvider);
    return status == DWORD(FWP_E_PROVIDER_NOT_FOUND) ? ERROR_SUCCESS : status;
}

DWORD addFilters(SystemCalls &system, const std::vector<Filter> &filters, const GUID &sublayer)
{
    for (const auto &filter : filters) {
        // No key is given, since these filters are later deleted by sublayer. The object owns what
        // the engine's structure points to, so it must live through addFilter.
        const EngineFilter engineFilter(filter, kProvider, sublayer, nullptr);
        if (const DWORD status = system.addFilter(engineFilter.get()); status != ERROR_SUCCESS)
            return status;
    }
    return ERROR_SUCCESS;
}

// Writes all eight IPv6 groups without shortening zeros: fe80::/10 becomes fe80:0:0:0:0:0:0:0/10.
// The longest part, four characters and a terminator, fits `part`.
std::wstring prefixText(const win32::IpPrefix &prefix)
{
    std::wstring text;
    wchar_t part[8] = {};
    if (prefix.ipv6) {
        for (std::size_t i = 0; i < 16; i += 2) {
            std::swprintf(part, sizeof part / sizeof *part, L"%x", (prefix.address[i] << 8) | prefix.address[i + 1]);
            text += (i ? L":" : L"") + std::wstring(part);
        }
    } else {
        for (std::size_t i = 0; i < 4; ++i) {
            std::swprintf(part, sizeof part / sizeof *part, L"%u", unsigned(prefix.address[i]));
            text += (i ? L"." : L"") + std::wstring(part);
        }
    }
    std::swprintf(part, sizeof part / sizeof *part, L"/%d", prefix.length);
    return text + part;
}

} // namespace

std::wstring putUpBlock(SystemCalls &system, const BlockRequest &request)
{
    BlockPlan plan;
    plan.peersV4 = request.peersV4;
    plan.peersV6 = request.peersV6;
    if (request.tunnelAdapter) {
        plan.tunnelLuid = system.adapterLuid(*request.tunnelAdapter);
        // Returning here, before any transaction, leaves the block in place untouched.
        if (!plan.tunnelLuid)
            return L"the tunnel's network adapter (" + *request.tunnelAdapter
                 + L") was not found, so the block could not let the tunnel through";
    }
    // The engine first: where there is none to reach (Wine), nothing else of it is asked.
    const EngineSession session(system);
    if (session.status() != ERROR_SUCCESS)
        return unreachable(session.status());
    if (!request.clientExecutable.empty()) {
        const DWORD status = system.appIdFromFileName(request.clientExecutable, plan.clientAppId);
        // An empty ID reported with success is refused as well; the text then shows 0x00000000.
        if (status != ERROR_SUCCESS || plan.clientAppId.empty())
            return L"the Windows firewall could not identify the tunnel client " + request.clientExecutable + L" ("
                 + hex(status) + L"), so the block could not let it through";
    }
    const auto filters = killSwitchFilters(plan);
    // Old filters go and new ones come in the same transaction, so there is no moment without a
    // block, and a failed addition brings the old filters back.
    const DWORD status = inTransaction(system, [&] {
        DWORD result = ensureSublayer(system, kKillSwitchSublayer, L"Tavrine VPN kill switch", kKillSwitchSublayerWeight);
        if (result == ERROR_SUCCESS)
            result = deleteFiltersIn(system, kKillSwitchSublayer);
        if (result == ERROR_SUCCESS)
            result = addFilters(system, filters, kKillSwitchSublayer);
        return result;
    });
    return status == ERROR_SUCCESS ? std::wstring() : refusal(status);
}

std::wstring liftBlock(SystemCalls &system)
{
    return inSessionTransaction(system, [&] {
        const DWORD result = deleteFiltersIn(system, kKillSwitchSublayer);
        // The unreachable sublayer is passed as the other one: while it exists the provider stays,
        // as its filters need it.
        return result == ERROR_SUCCESS ? deleteSublayer(system, kKillSwitchSublayer, kUnreachableSublayer) : result;
    });
}

std::wstring removeEverything(SystemCalls &system)
{
    return inSessionTransaction(system, [&] {
        DWORD result = deleteFiltersIn(system, kKillSwitchSublayer);
        if (result == ERROR_SUCCESS)
            result = deleteFiltersIn(system, kUnreachableSublayer);
        // With both sublayers present, this first call finds the kill switch's and keeps the
        // provider; the second finds neither and deletes it. With only one present the result is
        // the same, as missing objects count as success.
        if (result == ERROR_SUCCESS)
            result = deleteSublayer(system, kUnreachableSublayer, kKillSwitchSublayer);
        if (result == ERROR_SUCCESS)
            result = deleteSublayer(system, kKillSwitchSublayer, kUnreachableSublayer);
        return result;
    });
}

std::optional<bool> blockInPlace(SystemCalls &system)
{
    const EngineSession session(system);
    if (session.status() != ERROR_SUCCESS)
        return std::nullopt;
    // The sublayer stands for the block: putUpBlock and liftBlock add and remove it in the same
    // transaction as the filters.
    const DWORD status = system.findSublayer(kKillSwitchSublayer);
    if (status == ERROR_SUCCESS)
        return true;
    if (status == DWORD(FWP_E_SUBLAYER_NOT_FOUND))
        return false;
    return std::nullopt;
}

// The second field holds the ordinal, the third the family and length: an IPv4 /1 gives 0x0401, an
// IPv6 /1 gives 0x0601. Changing this layout would leave blocks put up earlier out of
// removeUnreachable's reach.
GUID unreachableFilterKey(const win32::IpPrefix &prefix, std::uint16_t ordinal)
{
    // A prefix of up to 64 bits is told apart exactly; the halves of the address space, the
    // only prefixes made unreachable, are far shorter.
    GUID key = {0x7a11e3b0, ordinal, std::uint16_t(((prefix.ipv6 ? 6 : 4) << 8) | prefix.length), {}};
    // Folds sixteen address bytes into eight. For 8000::/1 the first is 0x80 ^ 0x00 = 0x80, for
    // ::/1 it is 0, so the two halves get different keys.
    for (std::size_t i = 0; i < 8; ++i)
        key.Data4[i] = std::uint8_t(prefix.address[i] ^ prefix.address[i + 8]);
    return key;
}

RouteBlockResult addUnreachable(SystemCalls &system, const win32::IpPrefix &prefix, const std::vector<win32::IpPrefix> &routes)
{
    const auto filters = unreachableFilters(prefix, routes);
    // The limit also keeps ordinals within 16 bits and is the bound of removeUnreachable's loop;
    // lowering it could leave filters of a larger block behind.
    if (filters.size() > kMostUnreachableFilters)
        return {RouteBlockChange::failed, L"too many routes inside " + prefixText(prefix) + L" to keep them reachable"};
    // Set inside the lambda, because the aborted transaction comes back as a mere refusal text
    // that does not tell this case from a real failure.
    bool there = false;
    const auto failure = inSessionTransaction(system, [&] {
        DWORD result = ensureSublayer(system, kUnreachableSublayer, L"Tavrine VPN unreachable routes",
                                      kUnreachableSublayerWeight);
        for (std::size_t i = 0; result == ERROR_SUCCESS && i < filters.size(); ++i) {
            const GUID key = unreachableFilterKey(prefix, std::uint16_t(i));
            const EngineFilter engineFilter(filters[i], kProvider, kUnreachableSublayer, &key);
            result = system.addFilter(engineFilter.get());
            // Filter 0 stands for the whole block, since its filters are committed together. A
            // clash at a later ordinal is a failure. The block already there keeps its old
            // exceptions; the `routes` passed now are not applied to it.
            if (i == 0 && result == DWORD(FWP_E_ALREADY_EXISTS)) {
                there = true; // changes nothing; the transaction is given up
                return result;
            }
        }
        return result;
    });
    // Tested before `failure`, which is not empty in this case either.
    if (there)
        return {RouteBlockChange::unchanged, {}};
    if (!failure.empty())
        return {RouteBlockChange::failed, L"unreachable " + prefixText(prefix) + L": " + failure};
    return {RouteBlockChange::done, {}};
}

RouteBlockResult removeUnreachable(SystemCalls &system, const win32::IpPrefix &prefix)
{
    std::size_t removed = 0;
    const auto failure = inSessionTransaction(system, [&] {
        // Ordinals run without gaps from 0, so the first missing key ends the block: with three
        // filters, 0 to 2 are deleted, 3 is not found and `removed` is 3.
        for (; removed < kMostUnreachableFilters; ++removed) {
            const DWORD result = system.deleteFilterByKey(unreachableFilterKey(prefix, std::uint16_t(removed)));
            if (result == DWORD(FWP_E_FILTER_NOT_FOUND))
                break;
            if (result != ERROR_SUCCESS)
                return result;
        }
        std::vector<UINT64> left;
        DWORD result = system.filtersInSublayer(kUnreachableSublayer, left);
        if (result == ERROR_SUCCESS && left.empty())
            result = deleteSublayer(system, kUnreachableSublayer, kKillSwitchSublayer);
        return result;
    });
    if (!failure.empty())
        return {RouteBlockChange::failed, L"unreachable " + prefixText(prefix) + L": " + failure};
    // A count of 0 means that not even filter 0 was there, so this prefix was not blocked.
    return {removed == 0 ? RouteBlockChange::unchanged : RouteBlockChange::done, {}};
}

} // namespace tavrine::platform::wfp
