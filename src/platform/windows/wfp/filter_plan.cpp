/*
 * Builds both filter lists as plain rows without touching the system, so the same input gives the
 * same rows. Each of the two public functions goes through its address layers, appends rows to a
 * local list and returns it; small helpers supply the conditions they share. The weight in a row,
 * not its place in the list, settles which matching filter decides.
 */
#include "platform/windows/wfp/filter_plan.h"

#include <algorithm>

namespace tavrine::platform::wfp {

namespace {

// The integer type matters: it picks the alternative of Value a condition carries, one byte for a
// protocol number here and two for the ports below.
constexpr std::uint8_t kUdp = 17;
constexpr std::uint8_t kIcmpV6 = 58;
constexpr std::uint32_t kConditionFlagIsLoopback = 0x00000001; // FWP_CONDITION_FLAG_IS_LOOPBACK

// DHCP: client port 68 to server port 67; DHCPv6: 546 to 547.
constexpr std::uint16_t kDhcpClientPort = 68;
constexpr std::uint16_t kDhcpServerPort = 67;
constexpr std::uint16_t kDhcpV6ClientPort = 546;
constexpr std::uint16_t kDhcpV6ServerPort = 547;
// ICMPv6 router solicitation (133), advertisement (134), neighbour solicitation (135),
// advertisement (136) and redirect (137). The stack accepts them only with a hop limit of 255,
// so they never come from beyond the link.
constexpr PortRange kNeighbourDiscovery{133, 137};

bool isIpv6(Layer layer)
{
    return layer == Layer::connectV6 || layer == Layer::acceptV6;
}

Condition loopback()
{
    return {Field::flags, Match::flagsAllSet, kConditionFlagIsLoopback};
}

Condition remoteAddress(Value address)
{
    return {Field::remoteAddress, Match::equal, std::move(address)};
}

} // namespace

// Each layer gets its own copy of the rows. With no tunnel and no client, an IPv4 layer has 4 rows
// and an IPv6 layer 5, so 18 in all; a known tunnel adds 2 per layer, which makes 26.
std::vector<Filter> killSwitchFilters(const BlockPlan &plan)
{
    std::vector<Filter> filters;
    const auto add = [&filters](Layer layer, std::uint8_t weight, Action action, std::vector<Condition> conditions,
                                const wchar_t *purpose) {
        filters.push_back({layer, weight, action, std::move(conditions), purpose});
    };
    // Both families are weighed together: with one IPv4 peer and no IPv6 peer this is false, so
    // the IPv6 layers get no permit for the client and its traffic there falls through to the
    // final block.
    const bool anyPeer = plan.peersV4.empty() && plan.peersV6.empty();

    for (const Layer layer : {Layer::connectV4, Layer::acceptV4, Layer::connectV6, Layer::acceptV6}) {
        const bool v6 = isIpv6(layer);
        add(layer, weightLoopback, Action::permit, {loopback()}, L"loopback");
        if (plan.tunnelLuid) {
            add(layer, weightTunnelResolver, Action::permit,
                {{Field::localInterface, Match::equal, *plan.tunnelLuid},
                 remoteAddress(v6 ? Value(kResolverV6) : Value(kResolverV4)),
                 {Field::remotePort, Match::equal, kDnsPort}},
                L"DNS through the tunnel");
        }
        // Names neither protocol nor program, so it covers UDP, TCP and the client's own lookups:
        // weight 13 beats the client's 11 and the tunnel's 12. Only loopback and the tunnel
        // resolver rank higher.
        add(layer, weightForeignDns, Action::block, {{Field::remotePort, Match::equal, kDnsPort}}, L"DNS elsewhere");
        if (plan.tunnelLuid)
            add(layer, weightTunnel, Action::permit, {{Field::localInterface, Match::equal, *plan.tunnelLuid}}, L"tunnel");
        if (!plan.clientAppId.empty()) {
            const Condition client{Field::appId, Match::equal, plan.clientAppId};
            if (anyPeer)
                add(layer, weightClient, Action::permit, {client}, L"tunnel client");
            for (const auto peer : plan.peersV4) {
                if (!v6)
                    add(layer, weightClient, Action::permit, {client, remoteAddress(peer)}, L"tunnel client to its peer");
            }
            for (const auto &peer : plan.peersV6) {
                if (v6)
                    add(layer, weightClient, Action::permit, {client, remoteAddress(peer)}, L"tunnel client to its peer");
            }
        }
        add(layer, weightLinkUpkeep, Action::permit,
            {{Field::protocol, Match::equal, kUdp},
             {Field::localPort, Match::equal, v6 ? kDhcpV6ClientPort : kDhcpClientPort},
             {Field::remotePort, Match::equal, v6 ? kDhcpV6ServerPort : kDhcpServerPort}},
            L"DHCP");
        if (v6) {
            // The protocol condition confines the range to ICMPv6 types; without it, 133 to 137
            // would also match local UDP and TCP ports.
            add(layer, weightLinkUpkeep, Action::permit,
                {{Field::protocol, Match::equal, kIcmpV6}, {Field::localPort, Match::range, kNeighbourDiscovery}},
                L"neighbour and router discovery");
        }
        // Without conditions it matches whatever reaches the layer, and weight 0 lets any permit
        // above it win.
        add(layer, weightBlockAll, Action::block, {}, L"everything else");
    }
    return filters;
}

std::vector<Filter> unreachableFilters(const IpPrefix &prefix, const std::vector<IpPrefix> &routes)
{
    // Each more specific route once, in the table's order (every adapter has its own fe80::/64).
    std::vector<IpPrefix> moreSpecific;
    for (const auto &route : routes) {
        if (prefix.strictlyContains(route) && std::find(moreSpecific.begin(), moreSpecific.end(), route) == moreSpecific.end())
            moreSpecific.push_back(route);
    }

    std::vector<Filter> filters;
    const auto layers = prefix.ipv6 ? std::array{Layer::connectV6, Layer::acceptV6}
                                    : std::array{Layer::connectV4, Layer::acceptV4};
    for (const Layer layer : layers) {
        filters.push_back({layer, weightMoreSpecificRoute, Action::permit, {loopback()}, L"loopback"});
        for (const auto &route : moreSpecific) {
            filters.push_back(
                {layer, weightMoreSpecificRoute, Action::permit, {remoteAddress(route)}, L"a more specific route"});
        }
        // Weight 0 loses to the permits at 1: with prefix fd00::/8 and a route fd00:1::/32,
        // traffic to fd00:1::5 passes and traffic to fd00:2::5 is blocked.
        filters.push_back({layer, weightUnreachable, Action::block, {remoteAddress(prefix)}, L"unreachable"});
    }
    return filters;
}

} // namespace tavrine::platform::wfp
