// The kill switch's filters and the unreachable-route blocks as the filtering engine receives
// them (src/platform/windows/wfp/), built by mingw-w64 and run under Wine. The engine itself is
// a recording stand-in: it keeps what it is given the way the engine would (filters by id and
// key, sublayers, one transaction rolled back on abort) and writes every filter down as one row
// of text, so each case compares the whole list with a table.
//
// Usage: wfp_filters_test.exe     runs every case, exit code 0 when all pass

#include "platform/windows/wfp/block_session.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace tavrine::platform;
using namespace tavrine::platform::wfp;

namespace {

// Shared by all cases; wmain prints both and makes its exit code from the failures.
int g_failed = 0;
int g_passed = 0;

// Counts a failure without ending the run, so one wrong filter list does not hide the results of
// the cases after it.
void check(bool ok, const std::string &what)
{
    std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    ok ? ++g_passed : ++g_failed;
}

// For printing only: anything outside printable ASCII becomes '?'. Comparisons are made on the
// wide text itself.
std::string narrow(const std::wstring &text)
{
    std::string bytes;
    for (wchar_t c : text)
        bytes += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
    return bytes;
}

// Error texts are tested by the part that matters, such as the adapter's name or the code, so the
// wording around it may change.
bool contains(const std::wstring &text, const std::wstring &part)
{
    return text.find(part) != std::wstring::npos;
}

// --- the engine's identifiers, as the Windows SDK's fwpmu.h gives them -------------------------

struct Named
{
    GUID guid;
    const char *name;
};

// The names are the words the expected rows begin with, so they must match the ones given to
// onLayers. A filter on any other layer is written as "unknown" and fails its row.
const Named kLayers[] = {
    {{0xc38d57d1, 0x05a7, 0x4c33, {0x90, 0x4f, 0x7f, 0xbc, 0xee, 0xe6, 0x0e, 0x82}}, "connect v4"},
    {{0x4a72393b, 0x319f, 0x44bc, {0x84, 0xc3, 0xba, 0x54, 0xdc, 0xb3, 0xb6, 0xb4}}, "connect v6"},
    {{0xe1cd9fe7, 0xf4b5, 0x4273, {0x96, 0xc0, 0x59, 0x2e, 0x48, 0x7b, 0x86, 0x50}}, "accept v4"},
    {{0xa3b42c97, 0x9f04, 0x4672, {0xb8, 0x7e, 0xce, 0xe9, 0xc4, 0x83, 0x25, 0x7f}}, "accept v6"},
};

// Names for the condition fields. The engine uses the local port field for the ICMP type as well,
// which is why an ICMPv6 row reads "protocol = 58; local port in 133-137".
const Named kFields[] = {
    {{0xd78e1e87, 0x8644, 0x4ea5, {0x94, 0x37, 0xd8, 0x09, 0xec, 0xef, 0xc9, 0x71}}, "app"},
    {{0xb235ae9a, 0x1d64, 0x49b8, {0xa4, 0x4c, 0x5f, 0xf3, 0xd9, 0x09, 0x50, 0x45}}, "remote address"},
    {{0xc35a604d, 0xd22b, 0x4e1a, {0x91, 0xb4, 0x68, 0xf6, 0x74, 0xee, 0x67, 0x4b}}, "remote port"},
    {{0x0c1ba1af, 0x5765, 0x453f, {0xaf, 0x22, 0xa8, 0xf7, 0x91, 0xac, 0x77, 0x5b}}, "local port"},
    {{0x3971ef2b, 0x623e, 0x4f9a, {0x8c, 0xb1, 0x6e, 0x79, 0xb8, 0x06, 0xb9, 0xa7}}, "protocol"},
    {{0x4cd62a49, 0x59c3, 0x4969, {0xb7, 0xf3, 0xbd, 0xa5, 0xd3, 0x28, 0x90, 0xa4}}, "local interface"},
    {{0x632ce23b, 0x5167, 0x435c, {0x86, 0xd7, 0xe9, 0x03, 0x68, 0x4a, 0xa8, 0x0c}}, "flags"},
};

// The table's length is taken from the array itself, so both tables can grow without a count to
// keep in step.
template <std::size_t N>
std::string nameOf(const Named (&table)[N], const GUID &guid)
{
    for (const auto &entry : table) {
        if (IsEqualGUID(entry.guid, guid))
            return entry.name;
    }
    return "unknown";
}

// Takes the address as a number in host order, highest byte first in the text: 0xA29FC601 gives
// 162.159.198.1.
std::string ipv4Text(UINT32 hostOrder)
{
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (hostOrder >> 24) & 0xff, (hostOrder >> 16) & 0xff,
                  (hostOrder >> 8) & 0xff, hostOrder & 0xff);
    return text;
}

// Writes all eight groups, without leading zeros and without "::", so an address has a single
// spelling to compare: the bytes 01 03 give "103" and an empty pair gives "0". Expected rows must
// be written the same way.
std::string ipv6Text(const UINT8 *bytes)
{
    std::string text;
    for (int i = 0; i < 16; i += 2) {
        char group[8];
        std::snprintf(group, sizeof group, "%s%x", i ? ":" : "", (bytes[i] << 8) | bytes[i + 1]);
        text += group;
    }
    return text;
}

// Counts the ones from the top bit down and stops at the first zero: 0xffffff00 gives 24 and 0
// gives 0. The bound of 32 comes first in the test because shifting a 32-bit value by 32 is
// undefined.
int maskLength(UINT32 mask)
{
    int length = 0;
    for (; length < 32 && (mask & (0x80000000u >> length)); ++length) {
    }
    return length;
}

// The type says which member of the union holds the value, so nothing is read before it is looked
// at. A type not listed gives "?", which no expected row contains.
std::string valueText(const FWP_CONDITION_VALUE0 &value)
{
    char text[64];
    switch (value.type) {
    case FWP_UINT8: return std::to_string(value.uint8);
    case FWP_UINT16: return std::to_string(value.uint16);
    case FWP_UINT32: return value.uint32 > 0xffff ? ipv4Text(value.uint32) : std::to_string(value.uint32);
    case FWP_UINT64:
        // Unlike the smaller integers, a 64-bit value is held through a pointer.
        std::snprintf(text, sizeof text, "luid 0x%llx", static_cast<unsigned long long>(*value.uint64));
        return text;
    case FWP_BYTE_ARRAY16_TYPE: return ipv6Text(value.byteArray16->byteArray16);
    case FWP_V4_ADDR_MASK:
        return ipv4Text(value.v4AddrMask->addr) + "/" + std::to_string(maskLength(value.v4AddrMask->mask));
    case FWP_V6_ADDR_MASK:
        return ipv6Text(value.v6AddrMask->addr) + "/" + std::to_string(value.v6AddrMask->prefixLength);
    case FWP_RANGE_TYPE:
        // Both ends are read as 16-bit numbers, the width of the port field, which is the one
        // field the expected rows use a range for.
        return std::to_string(value.rangeValue->valueLow.uint16) + "-" + std::to_string(value.rangeValue->valueHigh.uint16);
    // The blob has a size and no terminator. The recording engine hands out plain characters as
    // the app ID, so they can be shown as text.
    case FWP_BYTE_BLOB_TYPE: return "'" + std::string(reinterpret_cast<const char *>(value.byteBlob->data), value.byteBlob->size) + "'";
    default: return "?";
    }
}

std::string matchText(FWP_MATCH_TYPE match)
{
    switch (match) {
    case FWP_MATCH_EQUAL: return " = ";
    case FWP_MATCH_FLAGS_ALL_SET: return " all set ";
    case FWP_MATCH_RANGE: return " in ";
    default: return " ? ";
    }
}

// One filter as a row: "connect v4 | 15 permit | flags all set 1".
std::string row(const FWPM_FILTER0 &filter)
{
    // Layer, weight, action and conditions all go into the text, so a change in any of them shows
    // as a different row.
    std::string text = nameOf(kLayers, filter.layerKey) + " | ";
    text += (filter.weight.type == FWP_UINT8 ? std::to_string(filter.weight.uint8) : std::string("?"));
    text += filter.action.type == FWP_ACTION_PERMIT ? " permit" : filter.action.type == FWP_ACTION_BLOCK ? " block" : " ?";
    text += " |";
    // Conditions are written in the order the filter gives them, so that order is part of what is
    // compared. A filter without conditions, such as the one that blocks everything else, ends at
    // the bar: "connect v4 | 0 block |".
    for (UINT32 i = 0; i < filter.numFilterConditions; ++i) {
        const auto &condition = filter.filterCondition[i];
        text += (i ? "; " : " ") + nameOf(kFields, condition.fieldKey) + matchText(condition.matchType)
              + valueText(condition.conditionValue);
    }
    return text;
}

// --- the recording engine ------------------------------------------------------------------------

struct GuidOrder
{
    // A set needs some order to find its keys; the bytes give one, and it has no other meaning.
    bool operator()(const GUID &a, const GUID &b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

// A filter that brings a key of its own can be deleted by key or by id, one without a key by id
// alone. The row is kept as text because the filter's conditions are reached through the caller's
// pointers.
struct StoredFilter
{
    UINT64 id = 0;
    std::optional<GUID> key;
    GUID sublayer{};
    std::string row;
};

// All that a transaction covers, in one value that can be copied: beginning saves a copy and
// aborting puts it back. The call list and the settings of a test stay outside, so they survive an
// abort.
struct EngineState
{
    bool provider = false;
    std::set<GUID, GuidOrder> sublayers;
    std::vector<StoredFilter> filters;
    UINT64 nextId = 1;
};

// Access denied is error 5, which the test of a refused filter looks for as 0x00000005 in the
// message.
constexpr DWORD kInjectedFailure = ERROR_ACCESS_DENIED;

// Stands where the real engine would and refuses what breaks its rules: a sublayer without its
// provider, a key used twice, a removal of something still in use. The tests set its public fields
// to choose the answers, then read the state and the calls to see what was done.
class RecordingSystemCalls final : public SystemCalls
{
public:
    EngineState state;
    // Names of the calls in order, refused ones included. The plain lookups, findSublayer,
    // filtersInSublayer and adapterLuid, leave no entry, so they do not disturb a test of the last
    // call.
    std::vector<std::string> calls;
    // The adapters that exist, by name; a name that is not here is answered with nothing, which is
    // how the tests make an adapter go missing.
    std::map<std::wstring, std::uint64_t> adapters;
    DWORD appIdStatus = ERROR_SUCCESS;
    std::string appId = "\\device\\harddiskvolume3\\program files\\tavrine\\usque.exe";
    DWORD openStatus = ERROR_SUCCESS; // what opening the engine answers (Wine's: 0x6e4)
    int failAddFilterAt = -1; // 0-based count of addFilter calls; -1: never
    // Counts over the engine's whole life and is never reset, so a test picks a later failure by
    // adding to the present count.
    int addFilterCalls = 0;
    bool engineOpen = false;

    // In the order the filters were added, and for one sublayer at a time, so the kill switch and
    // the unreachable routes can be looked at apart.
    std::vector<std::string> rows(const GUID &sublayer) const
    {
        std::vector<std::string> result;
        for (const auto &filter : state.filters) {
            if (IsEqualGUID(filter.sublayer, sublayer))
                result.push_back(filter.row);
        }
        return result;
    }

    // Looks at everything since the list was last cleared; a test about a second request clears it
    // first.
    bool called(const std::string &name) const
    {
        for (const auto &call : calls) {
            if (call == name)
                return true;
        }
        return false;
    }

    DWORD openEngine() override
    {
        calls.push_back("open");
        // Stays false when opening is refused, so a test can ask afterwards whether an engine was
        // left open.
        engineOpen = openStatus == ERROR_SUCCESS;
        return openStatus;
    }
    void closeEngine() override
    {
        calls.push_back("close");
        engineOpen = false;
    }
    DWORD beginTransaction() override
    {
        calls.push_back("begin");
        // A copy of everything, so that an abort undoes additions and deletions alike.
        m_saved = state;
        return ERROR_SUCCESS;
    }
    DWORD commitTransaction() override
    {
        calls.push_back("commit");
        // With the copy dropped, an abort that came later would have nothing to put back and the
        // committed state would stand.
        m_saved.reset();
        return ERROR_SUCCESS;
    }
    DWORD abortTransaction() override
    {
        calls.push_back("abort");
        // An abort without a transaction changes nothing.
        if (m_saved)
            state = *m_saved;
        m_saved.reset();
        return ERROR_SUCCESS;
    }
    DWORD addProvider(const FWPM_PROVIDER0 &provider) override
    {
        calls.push_back("add provider");
        // The provider must be the expected one and have the persistent flag, the lowest bit;
        // otherwise the call fails as a wrong parameter.
        if (!IsEqualGUID(provider.providerKey, kProvider) || !(provider.flags & 1))
            return ERROR_INVALID_PARAMETER;
        if (state.provider)
            return DWORD(FWP_E_ALREADY_EXISTS);
        state.provider = true;
        return ERROR_SUCCESS;
    }
    DWORD deleteProvider(const GUID &) override
    {
        calls.push_back("delete provider");
        if (!state.provider)
            return DWORD(FWP_E_PROVIDER_NOT_FOUND);
        // A provider cannot go while a sublayer stands, and a sublayer cannot go while it has
        // filters. Clearing up therefore has to run from filters to sublayers to provider.
        if (!state.sublayers.empty())
            return DWORD(FWP_E_IN_USE);
        state.provider = false;
        return ERROR_SUCCESS;
    }
    DWORD addSublayer(const FWPM_SUBLAYER0 &sublayer) override
    {
        calls.push_back("add sublayer");
        // The sublayer has to name the provider, and the provider has to be there already, which
        // fixes the order of setting up.
        if (!state.provider || !sublayer.providerKey || !IsEqualGUID(*sublayer.providerKey, kProvider))
            return DWORD(FWP_E_PROVIDER_NOT_FOUND);
        // Inserting tells whether the key was new; a second sublayer with the same key is refused
        // and the first stays.
        if (!state.sublayers.insert(sublayer.subLayerKey).second)
            return DWORD(FWP_E_ALREADY_EXISTS);
        return ERROR_SUCCESS;
    }
    DWORD deleteSublayer(const GUID &key) override
    {
        calls.push_back("delete sublayer");
        // Checked before erasing, so a refused deletion leaves the sublayer and its filters as
        // they were.
        for (const auto &filter : state.filters) {
            if (IsEqualGUID(filter.sublayer, key))
                return DWORD(FWP_E_IN_USE);
        }
        return state.sublayers.erase(key) ? ERROR_SUCCESS : DWORD(FWP_E_SUBLAYER_NOT_FOUND);
    }
    DWORD findSublayer(const GUID &key) override
    {
        return state.sublayers.count(key) ? ERROR_SUCCESS : DWORD(FWP_E_SUBLAYER_NOT_FOUND);
    }
    DWORD addFilter(const FWPM_FILTER0 &filter) override
    {
        calls.push_back("add filter");
        // The call is counted whether it fails or not, and the count before it is compared: 0
        // refuses the first call, and -1 matches none.
        if (addFilterCalls++ == failAddFilterAt)
            return kInjectedFailure;
        if (!state.sublayers.count(filter.subLayerKey) || !filter.providerKey || !IsEqualGUID(*filter.providerKey, kProvider)
            || !(filter.flags & 1) || !filter.displayData.name)
            return ERROR_INVALID_PARAMETER; // every filter of ours is persistent, named and in our sublayer
        StoredFilter stored;
        static const GUID none{};
        if (!IsEqualGUID(filter.filterKey, none)) {
            // Keys must be unique across all sublayers. This is what makes adding the same keyed
            // filter twice visible as an error.
            for (const auto &other : state.filters) {
                if (other.key && IsEqualGUID(*other.key, filter.filterKey))
                    return DWORD(FWP_E_ALREADY_EXISTS);
            }
            stored.key = filter.filterKey;
        }
        // Ids go up by one and are part of the saved state, so an abort also gives back the ids
        // used since the beginning.
        stored.id = state.nextId++;
        stored.sublayer = filter.subLayerKey;
        // Written down now, while the conditions and the values they point to are there to read.
        stored.row = row(filter);
        state.filters.push_back(stored);
        return ERROR_SUCCESS;
    }
    DWORD deleteFilterById(UINT64 id) override
    {
        calls.push_back("delete filter");
        return erase([id](const StoredFilter &filter) { return filter.id == id; });
    }
    DWORD deleteFilterByKey(const GUID &key) override
    {
        calls.push_back("delete filter");
        return erase([&key](const StoredFilter &filter) { return filter.key && IsEqualGUID(*filter.key, key); });
    }
    DWORD filtersInSublayer(const GUID &sublayer, std::vector<UINT64> &ids) override
    {
        // Ids are added behind whatever the caller's list already holds.
        for (const auto &filter : state.filters) {
            if (IsEqualGUID(filter.sublayer, sublayer))
                ids.push_back(filter.id);
        }
        return ERROR_SUCCESS;
    }
    DWORD appIdFromFileName(const std::wstring &, std::vector<std::uint8_t> &id) override
    {
        // Recorded even when it fails, so a test can show that no app ID was asked for. The file
        // name plays no part: the answer is the same for every program.
        calls.push_back("app id");
        if (appIdStatus == ERROR_SUCCESS)
            id.assign(appId.begin(), appId.end());
        return appIdStatus;
    }
    std::optional<std::uint64_t> adapterLuid(const std::wstring &name) override
    {
        const auto found = adapters.find(name);
        if (found == adapters.end())
            return std::nullopt;
        return found->second;
    }

private:
    // Removes the first match and returns at once, so the iterator is not used after the erase.
    // One is enough, because ids and keys are unique.
    template <typename Matches>
    DWORD erase(Matches matches)
    {
        for (auto it = state.filters.begin(); it != state.filters.end(); ++it) {
            if (matches(*it)) {
                state.filters.erase(it);
                return ERROR_SUCCESS;
            }
        }
        return DWORD(FWP_E_FILTER_NOT_FOUND);
    }

    // Holds a value from the beginning of a transaction until its commit or abort.
    std::optional<EngineState> m_saved;
};

// Compares two lists of rows and reports each difference.
void checkRows(const std::vector<std::string> &actual, const std::vector<std::string> &expected, const std::string &what)
{
    bool same = actual.size() == expected.size();
    // Runs to the end of the longer list, so a missing or an extra filter is printed against
    // "(none)" and not just counted.
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const auto got = i < actual.size() ? actual[i] : std::string("(none)");
        const auto want = i < expected.size() ? expected[i] : std::string("(none)");
        if (got != want) {
            same = false;
            std::printf("      row %zu: got  %s\n              want %s\n", i, got.c_str(), want.c_str());
        }
    }
    check(same, what + " (" + std::to_string(actual.size()) + " filters)");
}

// Rows for both layers of a family: "{L}" in a row stands for the layer's name.
std::vector<std::string> onLayers(const std::vector<std::string> &layers, const std::vector<std::string> &rows)
{
    // All rows of the first layer come before those of the second, the order in which the filters
    // must have been added. Two layers and five rows give ten.
    std::vector<std::string> result;
    for (const auto &layer : layers) {
        for (auto text : rows) {
            // Works on a copy, so the next layer finds its placeholder again. Every row must
            // contain "{L}": without it the position found is past the end and replace throws.
            text.replace(text.find("{L}"), 3, layer);
            result.push_back(text);
        }
    }
    return result;
}

// Takes the first list by value, so it can be extended and returned without touching the caller's.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The one adapter the tests register with the recording engine; any other name, the alias in the
// refusals included, is not found.
const std::wstring kTunnelAdapter = L"other_32769";
// Written in hexadecimal without leading zeros, this gives the "luid 0x8001000000000" of the
// expected rows.
constexpr std::uint64_t kTunnelLuid = 0x8001000000000ull;
// The app ID that the recording engine hands out, in the quotes valueText puts around it. The two
// must be changed together.
const std::string kApp = "'\\device\\harddiskvolume3\\program files\\tavrine\\usque.exe'";
constexpr std::uint32_t kPeerV4 = 0xA29FC601; // 162.159.198.1
// In the rows this is 2606:4700:103:0:0:0:0:1.
constexpr std::array<std::uint8_t, 16> kPeerV6 = {0x26, 0x06, 0x47, 0x00, 0x01, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};

// --- the kill switch ---------------------------------------------------------------------------

struct BlockCase
{
    const char *name;
    // Filled in the order tunnel adapter, client program, IPv4 peers, IPv6 peers. No adapter means
    // no tunnel yet, and an empty program means no client to let through.
    BlockRequest request;
    std::vector<std::string> rowsV4; // on connect v4 and accept v4
    std::vector<std::string> rowsV6; // on connect v6 and accept v6
};

// Puts up one block per case in a fresh engine and compares every filter with the table, in order,
// so an extra permit fails a case just as a missing one does.
void killSwitchRows()
{
    const std::string tunnel = "local interface = luid 0x8001000000000";
    // What the link itself needs while all else is blocked: DHCP for IPv4, and DHCPv6 with
    // neighbour discovery for IPv6. Without these rows the machine could lose its address or its
    // router while the block stands.
    const std::vector<std::string> upkeepV4 = {"{L} | 10 permit | protocol = 17; local port = 68; remote port = 67"};
    const std::vector<std::string> upkeepV6 = {"{L} | 10 permit | protocol = 17; local port = 546; remote port = 547",
                                               "{L} | 10 permit | protocol = 58; local port in 133-137"};
    const std::vector<BlockCase> cases = {
        {"connected: tunnel, client to its peers",
         {kTunnelAdapter, L"C:\\Program Files\\Tavrine\\usque.exe", {kPeerV4}, {kPeerV6}},
         concat(concat({"{L} | 15 permit | flags all set 1",
                        "{L} | 14 permit | " + tunnel + "; remote address = 1.1.1.1; remote port = 53",
                        "{L} | 13 block | remote port = 53",
                        "{L} | 12 permit | " + tunnel,
                        "{L} | 11 permit | app = " + kApp + "; remote address = 162.159.198.1"},
                       upkeepV4),
                {"{L} | 0 block |"}),
         concat(concat({"{L} | 15 permit | flags all set 1",
                        "{L} | 14 permit | " + tunnel + "; remote address = 2606:4700:4700:0:0:0:0:1111; remote port = 53",
                        "{L} | 13 block | remote port = 53",
                        "{L} | 12 permit | " + tunnel,
                        "{L} | 11 permit | app = " + kApp + "; remote address = 2606:4700:103:0:0:0:0:1"},
                       upkeepV6),
                {"{L} | 0 block |"})},
        {"connecting: the client to its IPv4 peer, no tunnel yet",
         {std::nullopt, L"C:\\Program Files\\Tavrine\\usque.exe", {kPeerV4}, {}},
         concat(concat({"{L} | 15 permit | flags all set 1", "{L} | 13 block | remote port = 53",
                        "{L} | 11 permit | app = " + kApp + "; remote address = 162.159.198.1"},
                       upkeepV4),
                {"{L} | 0 block |"}),
         concat(concat({"{L} | 15 permit | flags all set 1", "{L} | 13 block | remote port = 53"}, upkeepV6),
                {"{L} | 0 block |"})},
        {"peers not known: the client anywhere",
         {std::nullopt, L"C:\\Program Files\\Tavrine\\usque.exe", {}, {}},
         concat(concat({"{L} | 15 permit | flags all set 1", "{L} | 13 block | remote port = 53",
                        "{L} | 11 permit | app = " + kApp},
                       upkeepV4),
                {"{L} | 0 block |"}),
         concat(concat({"{L} | 15 permit | flags all set 1", "{L} | 13 block | remote port = 53",
                        "{L} | 11 permit | app = " + kApp},
                       upkeepV6),
                {"{L} | 0 block |"})},
        {"no client: loopback and the link only",
         {std::nullopt, L"", {}, {}},
         concat(concat({"{L} | 15 permit | flags all set 1", "{L} | 13 block | remote port = 53"}, upkeepV4),
                {"{L} | 0 block |"}),
         concat(concat({"{L} | 15 permit | flags all set 1", "{L} | 13 block | remote port = 53"}, upkeepV6),
                {"{L} | 0 block |"})},
    };
    for (const auto &c : cases) {
        RecordingSystemCalls engine;
        // Registered in every case; the requests without a tunnel simply do not name it.
        engine.adapters[kTunnelAdapter] = kTunnelLuid;
        // An empty text means success, otherwise it is the message for the user.
        const auto error = putUpBlock(engine, c.request);
        check(error.empty(), std::string(c.name) + ": put up (" + narrow(error) + ")");
        // IPv4 on both its layers comes first, then IPv6. The comparison depends on this order.
        const auto expected = concat(onLayers({"connect v4", "accept v4"}, c.rowsV4), onLayers({"connect v6", "accept v6"}, c.rowsV6));
        checkRows(engine.rows(kKillSwitchSublayer), expected, std::string(c.name) + ": the filters, row by row");
        // Has to come before blockInPlace, which is given the same engine and may add calls of its
        // own behind the "close".
        check(engine.calls.back() == "close" && engine.called("commit") && !engine.called("abort"),
              std::string(c.name) + ": one committed transaction, engine closed");
        // Compared with a filled optional, so "could not tell" does not pass for either answer.
        check(blockInPlace(engine) == std::optional<bool>(true), std::string(c.name) + ": blockInPlace");
    }
}

// Refused requests leave the block that stands as it was.
void killSwitchRefusals()
{
    struct Refusal
    {
        const char *name;
        std::wstring adapter;
        DWORD appIdStatus;
        DWORD openStatus;
        std::wstring says;
    };
    constexpr DWORD kWineEngine = 0x6e4; // what Wine's FwpmEngineOpen0 answers
    // Each case spoils one thing in a request that would otherwise work, and names the part of the
    // message that must tell the user which. Codes are shown with eight hexadecimal digits: file
    // not found, error 2, reads 0x00000002.
    const std::vector<Refusal> refusals = {
        {"tunnel adapter not found", L"other_99", ERROR_SUCCESS, ERROR_SUCCESS, L"(other_99) was not found"},
        {"tunnel adapter given by its alias", L"usque", ERROR_SUCCESS, ERROR_SUCCESS, L"(usque) was not found"},
        {"app id failed", kTunnelAdapter, DWORD(ERROR_FILE_NOT_FOUND), ERROR_SUCCESS,
         L"could not identify the tunnel client C:\\Tavrine\\usque.exe (0x00000002)"},
        {"engine out of reach", kTunnelAdapter, ERROR_SUCCESS, kWineEngine,
         L"the Windows firewall could not be reached (0x000006e4)"},
    };
    for (const auto &r : refusals) {
        RecordingSystemCalls engine;
        engine.adapters[kTunnelAdapter] = kTunnelLuid;
        // The first block has no tunnel and the refused request names one, so any part of the
        // second that took effect would show as a changed row.
        check(putUpBlock(engine, {std::nullopt, L"C:\\Tavrine\\usque.exe", {kPeerV4}, {}}).empty(),
              std::string(r.name) + ": a first block stands");
        const auto before = engine.rows(kKillSwitchSublayer);
        // Cleared so that the checks below see the second request alone; the first one did begin a
        // transaction and add filters.
        engine.calls.clear();
        // Set after the first block is up, which needs both calls to succeed.
        engine.appIdStatus = r.appIdStatus;
        engine.openStatus = r.openStatus;
        const auto error = putUpBlock(engine, {r.adapter, L"C:\\Tavrine\\usque.exe", {kPeerV4}, {}});
        check(contains(error, r.says), std::string(r.name) + ": refused, saying so: " + narrow(error));
        // Everything that can be refused beforehand is looked up before the transaction begins, so
        // there is nothing to roll back.
        check(!engine.called("begin") && !engine.called("add filter") && !engine.engineOpen,
              std::string(r.name) + ": no change begun, the engine closed");
        // Reads as "if the engine could not be opened, no app ID was asked for"; for the other
        // cases the first half is already true.
        check(r.openStatus == ERROR_SUCCESS || !engine.called("app id"),
              std::string(r.name) + ": no app ID asked of an engine out of reach (Wine has no such call)");
        checkRows(engine.rows(kKillSwitchSublayer), before, std::string(r.name) + ": the first block unchanged");
    }

    // A failure half-way through is rolled back whole.
    RecordingSystemCalls engine;
    engine.adapters[kTunnelAdapter] = kTunnelLuid;
    putUpBlock(engine, {std::nullopt, L"C:\\Tavrine\\usque.exe", {kPeerV4}, {}});
    const auto before = engine.rows(kKillSwitchSublayer);
    engine.calls.clear();
    // Five more filters are accepted and the sixth is refused, so the change is well under way
    // when it fails and the rollback has something to undo.
    engine.failAddFilterAt = engine.addFilterCalls + 5;
    const auto error = putUpBlock(engine, {kTunnelAdapter, L"C:\\Tavrine\\usque.exe", {kPeerV4}, {}});
    check(contains(error, L"refused the change (0x00000005)"), "a refused filter fails the block: " + narrow(error));
    check(engine.called("abort") && !engine.called("commit") && !engine.engineOpen, "the transaction is aborted, the engine closed");
    // The old block's rows must be back in full, as a half-made replacement would leave traffic
    // either open or wrongly shut.
    checkRows(engine.rows(kKillSwitchSublayer), before, "after a refused filter the first block is unchanged");
}

void killSwitchReplaceAndLift()
{
    RecordingSystemCalls engine;
    engine.adapters[kTunnelAdapter] = kTunnelLuid;
    // The answer has to be a definite no; an empty optional would fail here.
    check(blockInPlace(engine) == std::optional<bool>(false), "blockInPlace before any block");
    putUpBlock(engine, {std::nullopt, L"C:\\Tavrine\\usque.exe", {kPeerV4}, {}});
    const auto first = engine.rows(kKillSwitchSublayer).size();
    putUpBlock(engine, {kTunnelAdapter, L"C:\\Tavrine\\usque.exe", {kPeerV4}, {}});
    const auto second = engine.rows(kKillSwitchSublayer);
    // The tunnel brings two permits, 14 and 12, on each of four layers, hence eight more: 20
    // filters become 28. Had the old ones stayed there would be 48.
    check(second.size() == first + 8, "a replacement holds only its own filters (" + std::to_string(second.size()) + ")");

    // An unreachable route's block outlives the kill switch's.
    const win32::IpPrefix half{true, {}, 1};
    // With an empty routing table there is nothing to exempt, so each of the two IPv6 layers gets
    // the loopback permit and the block: four filters.
    check(addUnreachable(engine, half, {}).change == RouteBlockChange::done, "an unreachable route beside the block");
    check(liftBlock(engine).empty(), "liftBlock");
    check(engine.rows(kKillSwitchSublayer).empty() && !engine.state.sublayers.count(kKillSwitchSublayer),
          "lifted: no kill switch filter or sublayer left");
    // The provider is shared by both kinds of block, so lifting one must not take it away while
    // the other still has its sublayer.
    check(engine.state.provider && engine.rows(kUnreachableSublayer).size() == 4,
          "lifted: the unreachable route's block and our provider stay");
    check(blockInPlace(engine) == std::optional<bool>(false), "blockInPlace after lifting");
    check(removeUnreachable(engine, half).change == RouteBlockChange::done, "the unreachable route removed");
    // The last block to go takes the provider with it.
    check(!engine.state.provider && engine.state.sublayers.empty() && engine.state.filters.empty(),
          "nothing of ours is left in the engine");
    // Lifting has to work when nothing stands, so a caller need not ask first.
    check(liftBlock(engine).empty(), "liftBlock with nothing to lift succeeds");

    // The uninstaller's sweep takes both kinds at once.
    putUpBlock(engine, {kTunnelAdapter, L"C:\\Tavrine\\usque.exe", {kPeerV4}, {}});
    // Both sublayers now hold filters, so the sweep has to empty each of them before the provider
    // can be deleted.
    addUnreachable(engine, half, {});
    check(removeEverything(engine).empty(), "removeEverything");
    check(!engine.state.provider && engine.state.sublayers.empty() && engine.state.filters.empty(),
          "removeEverything leaves nothing of ours");
    check(removeEverything(engine).empty(), "removeEverything with nothing left succeeds");
}

// --- unreachable routes --------------------------------------------------------------------------

win32::IpPrefix v6(std::initializer_list<std::uint8_t> leading, int length)
{
    // The bytes given fill the front of the address and the rest stay zero: {0xfe, 0x80} with 64
    // is fe80::/64. No more than 16 may be given, as the copy does not check.
    win32::IpPrefix prefix{true, {}, length};
    std::copy(leading.begin(), leading.end(), prefix.address.begin());
    return prefix;
}

// The four bytes take the front of the same address field that IPv6 prefixes use; the flag before
// them says which family it is.
win32::IpPrefix v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, int length)
{
    return {false, {a, b, c, d}, length};
}

void unreachableRoutes()
{
    // A routing table as Windows keeps it for IPv6: the default route, the LAN's prefix and the
    // machine's own address on it, link-local and multicast on two adapters, loopback.
    const std::vector<win32::IpPrefix> tableV6 = {
        v6({}, 0),
        v6({0x20, 0x01, 0x0d, 0xb8, 0, 0x01}, 64),
        v6({0x20, 0x01, 0x0d, 0xb8, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10}, 128),
        v6({0xfe, 0x80}, 64),
        v6({0xfe, 0x80}, 64),
        v6({0xff}, 8),
        v6({0xff}, 8),
        v6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 128),
    };
    // The IPv4 table has the same mixture: default route, local network, its broadcast address, a
    // single host, loopback, multicast and limited broadcast.
    const std::vector<win32::IpPrefix> tableV4 = {
        v4(0, 0, 0, 0, 0), v4(192, 168, 1, 0, 24), v4(192, 168, 1, 255, 32), v4(162, 159, 198, 1, 32),
        v4(127, 0, 0, 0, 8), v4(224, 0, 0, 0, 4), v4(255, 255, 255, 255, 32),
    };
    struct Case
    {
        const char *name;
        win32::IpPrefix prefix;
        // A reference to one of the two tables above, which outlive the cases.
        const std::vector<win32::IpPrefix> &table;
        std::vector<std::string> rows; // on both layers of the family
    };
    const std::vector<Case> cases = {
        {"::/1", v6({}, 1), tableV6,
         {"{L} | 1 permit | flags all set 1",
          "{L} | 1 permit | remote address = 2001:db8:1:0:0:0:0:0/64",
          "{L} | 1 permit | remote address = 2001:db8:1:0:0:0:0:10/128",
          "{L} | 1 permit | remote address = 0:0:0:0:0:0:0:1/128",
          "{L} | 0 block | remote address = 0:0:0:0:0:0:0:0/1"}},
        {"8000::/1", v6({0x80}, 1), tableV6,
         {"{L} | 1 permit | flags all set 1",
          "{L} | 1 permit | remote address = fe80:0:0:0:0:0:0:0/64",
          "{L} | 1 permit | remote address = ff00:0:0:0:0:0:0:0/8",
          "{L} | 0 block | remote address = 8000:0:0:0:0:0:0:0/1"}},
        {"0.0.0.0/1", v4(0, 0, 0, 0, 1), tableV4,
         {"{L} | 1 permit | flags all set 1",
          "{L} | 1 permit | remote address = 127.0.0.0/8",
          "{L} | 0 block | remote address = 0.0.0.0/1"}},
        {"128.0.0.0/1", v4(128, 0, 0, 0, 1), tableV4,
         {"{L} | 1 permit | flags all set 1",
          "{L} | 1 permit | remote address = 192.168.1.0/24",
          "{L} | 1 permit | remote address = 192.168.1.255/32",
          "{L} | 1 permit | remote address = 162.159.198.1/32",
          "{L} | 1 permit | remote address = 224.0.0.0/4",
          "{L} | 1 permit | remote address = 255.255.255.255/32",
          "{L} | 0 block | remote address = 128.0.0.0/1"}},
    };
    for (const auto &c : cases) {
        RecordingSystemCalls engine;
        const auto added = addUnreachable(engine, c.prefix, c.table);
        check(added.change == RouteBlockChange::done, std::string("unreachable ") + c.name + ": added (" + narrow(added.error) + ")");
        // Only the prefix's own family is touched; for an IPv6 route no row may appear on the IPv4
        // layers.
        const auto layers = c.prefix.ipv6 ? std::vector<std::string>{"connect v6", "accept v6"}
                                          : std::vector<std::string>{"connect v4", "accept v4"};
        checkRows(engine.rows(kUnreachableSublayer), onLayers(layers, c.rows), std::string("unreachable ") + c.name + ": the filters");
        // The keys follow from the prefix, so the set already there is recognised, and the caller
        // learns that nothing was done.
        check(addUnreachable(engine, c.prefix, c.table).change == RouteBlockChange::unchanged,
              std::string("unreachable ") + c.name + ": adding it again changes nothing");
        // One set on two layers: ::/1 has five rows and so ten filters.
        check(engine.rows(kUnreachableSublayer).size() == 2 * c.rows.size(), std::string("unreachable ") + c.name + ": still one set");
    }

    // Both halves stand side by side; a later run (a new engine session, same keys) removes one
    // and leaves the other.
    RecordingSystemCalls engine;
    addUnreachable(engine, v6({}, 1), tableV6);
    addUnreachable(engine, v6({0x80}, 1), tableV6);
    // Ten filters for ::/1, with five rows, and eight for 8000::/1, with four, each on two layers.
    check(engine.rows(kUnreachableSublayer).size() == 18, "both IPv6 halves blocked");
    check(removeUnreachable(engine, v6({}, 1)).change == RouteBlockChange::done, "::/1 removed");
    checkRows(engine.rows(kUnreachableSublayer),
              onLayers({"connect v6", "accept v6"}, {"{L} | 1 permit | flags all set 1",
                                                     "{L} | 1 permit | remote address = fe80:0:0:0:0:0:0:0/64",
                                                     "{L} | 1 permit | remote address = ff00:0:0:0:0:0:0:0/8",
                                                     "{L} | 0 block | remote address = 8000:0:0:0:0:0:0:0/1"}),
              "8000::/1 left as it was");
    check(removeUnreachable(engine, v6({}, 1)).change == RouteBlockChange::unchanged, "::/1 removed again: unchanged");
    check(!IsEqualGUID(unreachableFilterKey(v6({}, 1), 0), unreachableFilterKey(v6({0x80}, 1), 0))
              && !IsEqualGUID(unreachableFilterKey(v6({}, 1), 0), unreachableFilterKey(v4(0, 0, 0, 0, 1), 0))
              && !IsEqualGUID(unreachableFilterKey(v6({}, 1), 0), unreachableFilterKey(v6({}, 1), 1)),
          "filter keys differ by prefix, family and ordinal");

    // Two of the new route's six filters are accepted and the third is refused.
    engine.failAddFilterAt = engine.addFilterCalls + 2;
    const auto failed = addUnreachable(engine, v4(0, 0, 0, 0, 1), tableV4);
    check(failed.change == RouteBlockChange::failed && contains(failed.error, L"0.0.0.0/1"),
          "a refused filter fails the route, naming it: " + narrow(failed.error));
    // The eight are those of 8000::/1, still in place; the two accepted before the failure are
    // gone again.
    check(engine.rows(kUnreachableSublayer).size() == 8, "and adds none of its filters");
}

} // namespace

int wmain()
{
    // Each function makes its own engines, so the four can run in any order and a failure in one
    // does not carry over to the next.
    killSwitchRows();
    killSwitchRefusals();
    killSwitchReplaceAndLift();
    unreachableRoutes();
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
