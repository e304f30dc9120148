#pragma once

// What the Windows Filtering Platform is asked to hold, as plain data: each filter's layer,
// weight, action and conditions. No Qt and no call to the system here, so a test can read the
// list row by row (tests/windows/wfp_filters_test.cpp); block_session.cpp hands it to the
// filtering engine.
//
// Two sets of filters, each in a sublayer of our own provider:
//
// The kill switch (its sublayer is evaluated first; within it the matching filter of highest
// weight decides, and a block there is final whatever other sublayers permit). On the connect
// and accept layers of both families, from the highest weight down:
//   loopback                  permit
//   DNS to 1.1.1.1 / 2606:4700:4700::1111 through the tunnel   permit
//   DNS anywhere else         block (names must not be resolved outside the tunnel)
//   the tunnel's adapter      permit
//   the tunnel client         permit (to its peers when they are known)
//   DHCP, IPv6 neighbour and router discovery   permit (the link's upkeep)
//   everything else           block
//
// An unreachable route (Windows' routing table has none): traffic to the prefix is blocked,
// except to the more specific routes in place when it is added, which is what a route lookup
// would have chosen over the unreachable one.

#include "platform/windows/ip_prefix.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavrine::platform::wfp {

using win32::IpPrefix;

// The ALE layers: connect covers what leaves (a TCP connect, the first UDP packet or non-error
// ICMP message to a destination), accept what arrives unasked.
enum class Layer { connectV4, acceptV4, connectV6, acceptV6 };

enum class Action { permit, block };

enum class Field {
    appId,          // the program's identity (FwpmGetAppIdFromFileName0)
    remoteAddress,
    remotePort,
    localPort,      // also the ICMP type on these layers
    protocol,
    localInterface, // an adapter's LUID
    flags,
};

enum class Match { equal, flagsAllSet, range };

struct PortRange
{
    std::uint16_t low = 0;
    std::uint16_t high = 0;
    friend bool operator==(const PortRange &, const PortRange &) = default;
};

using Ipv6Address = std::array<std::uint8_t, 16>;
using AppId = std::vector<std::uint8_t>;

// Addresses of IPv4 as one number in host order (as the engine takes them), of IPv6 as bytes.
using Value = std::variant<std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t, Ipv6Address, IpPrefix, PortRange,
                           AppId>;

struct Condition
{
    Field field;
    Match match = Match::equal;
    Value value;
};

struct Filter
{
    Layer layer;
    std::uint8_t weight = 0;
    Action action = Action::block;
    // Conditions on different fields must all hold; of several on one field, any may.
    std::vector<Condition> conditions;
    // What the filter is for, in a word or two; shown as the filter's name in the engine.
    std::wstring purpose;
};

// --- the kill switch ---------------------------------------------------------------------------

inline constexpr std::uint16_t kDnsPort = 53;
inline constexpr std::uint32_t kResolverV4 = 0x01010101; // 1.1.1.1
// 2606:4700:4700::1111, the same resolver over IPv6.
inline constexpr Ipv6Address kResolverV6 = {0x26, 0x06, 0x47, 0x00, 0x47, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x11};

enum Weight : std::uint8_t {
    weightBlockAll = 0,
    weightLinkUpkeep = 10,
    weightClient = 11,
    weightTunnel = 12,
    weightForeignDns = 13,
    weightTunnelResolver = 14,
    weightLoopback = 15,
};

struct BlockPlan
{
    // The tunnel adapter's LUID once it is known; until then only the client and the link's
    // upkeep get out.
    std::optional<std::uint64_t> tunnelLuid;
    // The tunnel client's app ID; empty when no client is let out.
    AppId clientAppId;
    // The client's peers; with none of either family known, the client may reach any address.
    std::vector<std::uint32_t> peersV4;
    std::vector<Ipv6Address> peersV6;
};

std::vector<Filter> killSwitchFilters(const BlockPlan &plan);

// --- unreachable routes ------------------------------------------------------------------------

enum UnreachableWeight : std::uint8_t {
    weightUnreachable = 0,
    weightMoreSpecificRoute = 1,
};

// The filters that make `prefix` unreachable; `routes` is the routing table of the prefix's
// family as it is now (only the routes inside the prefix and longer than it count).
std::vector<Filter> unreachableFilters(const IpPrefix &prefix, const std::vector<IpPrefix> &routes);

} // namespace tavrine::platform::wfp
