/*
 * Translates a planned filter into the structure the Windows Filtering Platform takes. The
 * constructor converts each condition through fieldKey, engineMatch and engineValue, then fills in
 * the filter around them. The engine's structures hold pointers, so larger values are stored in
 * members of EngineFilter and pointed to from there. The result is therefore usable only while the
 * object lives.
 */
#include "platform/windows/wfp/engine_filter.h"

#include <algorithm>
#include <type_traits>

namespace tavrine::platform::wfp {

namespace {

constexpr UINT32 kPersistent = 0x00000001; // FWPM_FILTER_FLAG_PERSISTENT

// FWPM_LAYER_ALE_AUTH_CONNECT_V4 and _V6, FWPM_LAYER_ALE_AUTH_RECV_ACCEPT_V4 and _V6.
constexpr GUID kLayerConnectV4 = {0xc38d57d1, 0x05a7, 0x4c33, {0x90, 0x4f, 0x7f, 0xbc, 0xee, 0xe6, 0x0e, 0x82}};
constexpr GUID kLayerConnectV6 = {0x4a72393b, 0x319f, 0x44bc, {0x84, 0xc3, 0xba, 0x54, 0xdc, 0xb3, 0xb6, 0xb4}};
constexpr GUID kLayerAcceptV4 = {0xe1cd9fe7, 0xf4b5, 0x4273, {0x96, 0xc0, 0x59, 0x2e, 0x48, 0x7b, 0x86, 0x50}};
constexpr GUID kLayerAcceptV6 = {0xa3b42c97, 0x9f04, 0x4672, {0xb8, 0x7e, 0xce, 0xe9, 0xc4, 0x83, 0x25, 0x7f}};
// FWPM_CONDITION_*; the ICMP type is FWPM_CONDITION_IP_LOCAL_PORT on these layers.
constexpr GUID kConditionAppId = {0xd78e1e87, 0x8644, 0x4ea5, {0x94, 0x37, 0xd8, 0x09, 0xec, 0xef, 0xc9, 0x71}};
constexpr GUID kConditionRemoteAddress = {0xb235ae9a, 0x1d64, 0x49b8, {0xa4, 0x4c, 0x5f, 0xf3, 0xd9, 0x09, 0x50, 0x45}};
constexpr GUID kConditionRemotePort = {0xc35a604d, 0xd22b, 0x4e1a, {0x91, 0xb4, 0x68, 0xf6, 0x74, 0xee, 0x67, 0x4b}};
constexpr GUID kConditionLocalPort = {0x0c1ba1af, 0x5765, 0x453f, {0xaf, 0x22, 0xa8, 0xf7, 0x91, 0xac, 0x77, 0x5b}};
constexpr GUID kConditionProtocol = {0x3971ef2b, 0x623e, 0x4f9a, {0x8c, 0xb1, 0x6e, 0x79, 0xb8, 0x06, 0xb9, 0xa7}};
constexpr GUID kConditionLocalInterface = {0x4cd62a49, 0x59c3, 0x4969, {0xb7, 0xf3, 0xbd, 0xa5, 0xd3, 0x28, 0x90, 0xa4}};
constexpr GUID kConditionFlags = {0x632ce23b, 0x5167, 0x435c, {0x86, 0xd7, 0xe9, 0x03, 0x68, 0x4a, 0xa8, 0x0c}};

// Chosen apart from the value's type, so the plan must pair them: `range` needs a PortRange. With
// an address prefix, `equal` means that the address lies inside it.
FWP_MATCH_TYPE engineMatch(Match match)
{
    switch (match) {
    case Match::equal: return FWP_MATCH_EQUAL;
    case Match::flagsAllSet: return FWP_MATCH_FLAGS_ALL_SET;
    case Match::range: return FWP_MATCH_RANGE;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about a new one left out.
    return FWP_MATCH_EQUAL;
}

// The mask of an IPv4 prefix, host order.
UINT32 ipv4Mask(int length)
{
    // For /24, 1 << 8 is 256, less one is 0xFF, inverted 0xFFFFFF00. Length 0 is handled apart
    // because shifting a 32-bit value by 32 is undefined.
    return length <= 0 ? 0 : length >= 32 ? 0xFFFFFFFFu : ~((UINT32(1) << (32 - length)) - 1);
}

} // namespace

GUID layerKey(Layer layer)
{
    switch (layer) {
    case Layer::connectV4: return kLayerConnectV4;
    case Layer::acceptV4: return kLayerAcceptV4;
    case Layer::connectV6: return kLayerConnectV6;
    case Layer::acceptV6: return kLayerAcceptV6;
    }
    return {};
}

// Whether the value's type suits the field is not checked here; that is up to whoever builds the
// condition.
GUID fieldKey(Field field)
{
    switch (field) {
    case Field::appId: return kConditionAppId;
    case Field::remoteAddress: return kConditionRemoteAddress;
    case Field::remotePort: return kConditionRemotePort;
    case Field::localPort: return kConditionLocalPort;
    case Field::protocol: return kConditionProtocol;
    case Field::localInterface: return kConditionLocalInterface;
    case Field::flags: return kConditionFlags;
    }
    return {};
}

EngineFilter::EngineFilter(const Filter &filter, const GUID &provider, const GUID &sublayer, const GUID *key)
    : m_provider(provider)
    , m_name(L"Tavrine VPN: " + filter.purpose)
{
    // The conditions are complete before m_filter takes their address below: a later push_back
    // could move them.
    for (const auto &condition : filter.conditions) {
        FWPM_FILTER_CONDITION0 engineCondition{};
        engineCondition.fieldKey = fieldKey(condition.field);
        engineCondition.matchType = engineMatch(condition.match);
        engineCondition.conditionValue = engineValue(condition.value);
        m_conditions.push_back(engineCondition);
    }
    // With a key, the filter can be deleted by that key in a later run; without one, it has to be
    // found by its sublayer.
    if (key)
        m_filter.filterKey = *key;
    m_filter.displayData.name = m_name.data();
    m_filter.flags = kPersistent;
    m_filter.providerKey = &m_provider;
    m_filter.layerKey = layerKey(filter.layer);
    m_filter.subLayerKey = sublayer;
    // An 8-bit weight names one of the ranges 0 to 15, and the engine picks the exact weight
    // within it. Higher ones are evaluated first in the sublayer.
    m_filter.weight.type = FWP_UINT8;
    m_filter.weight.uint8 = filter.weight;
    m_filter.numFilterConditions = UINT32(m_conditions.size());
    // A filter without conditions matches everything at its layer.
    m_filter.filterCondition = m_conditions.empty() ? nullptr : m_conditions.data();
    // Whatever is not a permit becomes a block.
    m_filter.action.type = filter.action == Action::permit ? FWP_ACTION_PERMIT : FWP_ACTION_BLOCK;
}

// Small integers fit in the result itself; the rest is stored in a member and pointed to. Later
// conditions add to the same members, so these must be containers whose emplace_back leaves
// earlier elements where they are.
FWP_CONDITION_VALUE0 EngineFilter::engineValue(const Value &value)
{
    FWP_CONDITION_VALUE0 result{};
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            // The branches go by exact type. An alternative of Value without one would compile and
            // leave the result's type at 0, FWP_EMPTY.
            if constexpr (std::is_same_v<T, std::uint8_t>) {
                result.type = FWP_UINT8;
                result.uint8 = v;
            } else if constexpr (std::is_same_v<T, std::uint16_t>) {
                result.type = FWP_UINT16;
                result.uint16 = v;
            } else if constexpr (std::is_same_v<T, std::uint32_t>) {
                result.type = FWP_UINT32;
                result.uint32 = v;
            } else if constexpr (std::is_same_v<T, std::uint64_t>) {
                result.type = FWP_UINT64;
                // The engine's union holds 64-bit numbers by pointer, unlike the smaller ones
                // above.
                result.uint64 = &m_uint64s.emplace_back(v);
            } else if constexpr (std::is_same_v<T, Ipv6Address>) {
                auto &bytes = m_arrays.emplace_back();
                std::copy(v.begin(), v.end(), std::begin(bytes.byteArray16));
                result.type = FWP_BYTE_ARRAY16_TYPE;
                result.byteArray16 = &bytes;
            } else if constexpr (std::is_same_v<T, IpPrefix>) {
                if (v.ipv6) {
                    auto &mask = m_v6Masks.emplace_back();
                    std::copy(v.address.begin(), v.address.end(), std::begin(mask.addr));
                    // A length of up to 128 fits in the 8 bits; here the engine takes the length
                    // itself instead of a mask.
                    mask.prefixLength = UINT8(v.length);
                    result.type = FWP_V6_ADDR_MASK;
                    result.v6AddrMask = &mask;
                } else {
                    auto &mask = m_v4Masks.emplace_back();
                    mask.mask = ipv4Mask(v.length);
                    mask.addr = v.ipv4HostOrder() & mask.mask;
                    result.type = FWP_V4_ADDR_MASK;
                    result.v4AddrMask = &mask;
                }
            } else if constexpr (std::is_same_v<T, PortRange>) {
                // Both ends belong to the range, so equal ends match a single port.
                auto &range = m_ranges.emplace_back();
                range.valueLow.type = FWP_UINT16;
                range.valueLow.uint16 = v.low;
                range.valueHigh.type = FWP_UINT16;
                range.valueHigh.uint16 = v.high;
                result.type = FWP_RANGE_TYPE;
                result.rangeValue = &range;
            } else if constexpr (std::is_same_v<T, AppId>) {
                // Two things must outlive this call: the bytes, and the blob that holds their size
                // and address.
                auto &data = m_blobData.emplace_back(v.begin(), v.end());
                auto &blob = m_blobs.emplace_back();
                blob.size = UINT32(data.size());
                blob.data = data.data();
                result.type = FWP_BYTE_BLOB_TYPE;
                result.byteBlob = &blob;
            }
        },
        value);
    return result;
}

} // namespace tavrine::platform::wfp
