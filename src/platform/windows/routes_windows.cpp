/*
 * Looks up, adds and removes routes through the IP Helper API, handing unreachable routes to
 * firewall filters instead of the routing table. A change starts in addRoute or removeRoute, which
 * branch on route.unreachable: an ordinary route has its interface name resolved to a LUID and is
 * built into a forwarding row, while an unreachable one becomes an IpPrefix. Both paths report
 * through RouteChangeResult, where unchanged means, for a table route, that the system was already
 * in the wanted state. Nothing is remembered here between calls, so a removal has to build the
 * same row as the addition did.
 */
#include "platform/routes.h"

#include "platform/windows/wfp/block_session.h"
#include "platform/windows/win32_system.h"

#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <cstring>

namespace tavrine::platform {

namespace {

// Anything that is not IPv6 is written as IPv4, so an address has to be known to belong to one of
// the two families before it comes here.
SOCKADDR_INET socketAddress(const QHostAddress &address)
{
    SOCKADDR_INET result = {};
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        result.Ipv6.sin6_family = AF_INET6;
        const auto bytes = address.toIPv6Address();
        std::memcpy(&result.Ipv6.sin6_addr, bytes.c, sizeof bytes.c);
    } else {
        result.Ipv4.sin_family = AF_INET;
        result.Ipv4.sin_addr.s_addr = htonl(address.toIPv4Address());
    }
    return result;
}

QHostAddress hostAddress(const SOCKADDR_INET &address)
{
    if (address.si_family == AF_INET6)
        return QHostAddress(reinterpret_cast<const quint8 *>(&address.Ipv6.sin6_addr));
    if (address.si_family == AF_INET)
        return QHostAddress(ntohl(address.Ipv4.sin_addr.s_addr));
    return {};
}

bool isFamilyAddress(const QHostAddress &address)
{
    const auto protocol = address.protocol();
    return protocol == QAbstractSocket::IPv4Protocol || protocol == QAbstractSocket::IPv6Protocol;
}

QString interfaceName(const NET_LUID &luid)
{
    wchar_t name[NDIS_IF_MAX_STRING_SIZE + 1] = {};
    if (ConvertInterfaceLuidToNameW(&luid, name, NDIS_IF_MAX_STRING_SIZE + 1) != NO_ERROR)
        return {};
    return QString::fromWCharArray(name);
}

std::optional<NET_LUID> interfaceLuid(const QString &name)
{
    NET_LUID luid = {};
    // An empty name is refused before the system is asked. A QString's UTF-16 text is
    // null-terminated and wchar_t has 16 bits on Windows, so the cast needs no copy.
    if (name.isEmpty() || ConvertInterfaceNameToLuidW(reinterpret_cast<const wchar_t *>(name.utf16()), &luid) != NO_ERROR)
        return std::nullopt;
    return luid;
}

// The route's destination in the form the Win32 side takes; nothing for a route that has none.
std::optional<win32::IpPrefix> prefixOf(const Route &route)
{
    const bool v6 = route.network.protocol() == QAbstractSocket::IPv6Protocol;
    win32::IpPrefix prefix;
    prefix.ipv6 = v6;
    prefix.length = route.prefixLength;
    // maxLength() follows prefix.ipv6, so the family has to be set before the length is checked: a
    // length of 64 passes for IPv6 and is refused for IPv4.
    if (!isFamilyAddress(route.network) || route.prefixLength < 0 || route.prefixLength > prefix.maxLength())
        return std::nullopt;
    if (v6) {
        const auto bytes = route.network.toIPv6Address();
        std::memcpy(prefix.address.data(), bytes.c, 16);
    } else {
        const quint32 address = route.network.toIPv4Address();
        prefix.address = {std::uint8_t(address >> 24), std::uint8_t(address >> 16), std::uint8_t(address >> 8),
                          std::uint8_t(address)};
    }
    return prefix;
}

RouteChangeResult routeChange(const wfp::RouteBlockResult &result)
{
    switch (result.change) {
    case wfp::RouteBlockChange::done: return {RouteChange::done, {}};
    case wfp::RouteBlockChange::unchanged: return {RouteChange::unchanged, {}};
    case wfp::RouteBlockChange::failed: break;
    }
    return {RouteChange::failed, QString::fromStdWString(result.error)};
}

// An unreachable route, which Windows' routing table does not have: our firewall filters block
// the prefix instead, except towards the more specific routes in place now.
RouteChangeResult addUnreachable(const Route &route)
{
    const auto prefix = prefixOf(route);
    if (!prefix)
        return {RouteChange::failed, QStringLiteral("not a route: ") + route.text()};
    wfp::WindowsSystemCalls system;
    // The list of routes is read at this moment and for the prefix's own family; a route that
    // appears later is not in what is passed on.
    return routeChange(wfp::addUnreachable(system, *prefix, win32::routePrefixes(prefix->ipv6)));
}

RouteChangeResult removeUnreachable(const Route &route)
{
    const auto prefix = prefixOf(route);
    if (!prefix)
        return {RouteChange::failed, QStringLiteral("not a route: ") + route.text()};
    wfp::WindowsSystemCalls system;
    return routeChange(wfp::removeUnreachable(system, *prefix));
}

RouteChangeResult failure(const Route &route, DWORD code)
{
    return {RouteChange::failed, route.text() + QStringLiteral(": ") + qt_error_string(int(code))};
}

// The forwarding row for a route: destination, interface and next hop, which is what the
// system matches a removal on. The next hop of a route straight onto the interface is the
// unspecified address of its family.
std::optional<MIB_IPFORWARD_ROW2> forwardRow(const Route &route, const NET_LUID &luid)
{
    const int maxPrefix = route.network.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32;
    if (!isFamilyAddress(route.network) || route.prefixLength < 0 || route.prefixLength > maxPrefix)
        return std::nullopt;
    MIB_IPFORWARD_ROW2 row;
    // Fills the row with the system's defaults, so it has to come before the fields set below.
    InitializeIpForwardEntry(&row);
    row.InterfaceLuid = luid;
    row.DestinationPrefix.Prefix = socketAddress(route.network);
    row.DestinationPrefix.PrefixLength = UINT8(route.prefixLength);
    if (route.gateway.isNull()) {
        row.NextHop = {};
        row.NextHop.si_family = row.DestinationPrefix.Prefix.si_family;
    } else {
        // A row holds one family: an IPv6 gateway for an IPv4 destination gives no row, and the
        // caller then reports a failure.
        if (route.gateway.protocol() != route.network.protocol())
            return std::nullopt;
        row.NextHop = socketAddress(route.gateway);
    }
    row.Protocol = RouteProtocolNetMgmt; // a static route (MIB_IPPROTO_NETMGMT)
    row.Metric = 0;                     // only the interface's own metric counts
    return row;
}

} // namespace

std::optional<RouteLookup> lookUpRoute(const QHostAddress &destination)
{
    if (!isFamilyAddress(destination))
        return std::nullopt;
    const auto target = socketAddress(destination);
    MIB_IPFORWARD_ROW2 best = {};
    SOCKADDR_INET source = {};
    if (GetBestRoute2(nullptr, 0, nullptr, &target, 0, &best, &source) != NO_ERROR)
        return std::nullopt;
    RouteLookup lookup;
    lookup.interfaceName = interfaceName(best.InterfaceLuid);
    const auto nextHop = hostAddress(best.NextHop);
    if (!nextHop.isNull() && nextHop != QHostAddress::AnyIPv4 && nextHop != QHostAddress::AnyIPv6)
        lookup.gateway = nextHop;
    if (lookup.interfaceName.isEmpty())
        return std::nullopt;
    return lookup;
}

RouteChangeResult addRoute(const Route &route)
{
    if (route.unreachable)
        return addUnreachable(route);
    const auto luid = interfaceLuid(route.interfaceName);
    if (!luid)
        return {RouteChange::failed, QStringLiteral("no interface ") + route.interfaceName};
    auto row = forwardRow(route, *luid);
    if (!row)
        return {RouteChange::failed, QStringLiteral("not a route: ") + route.text()};
    const auto result = CreateIpForwardEntry2(&*row);
    if (result == NO_ERROR)
        return {RouteChange::done, {}};
    // The route is in the table already and is left as it is, so adding it a second time reports
    // unchanged, not a failure.
    if (result == ERROR_OBJECT_ALREADY_EXISTS)
        return {RouteChange::unchanged, {}};
    return failure(route, result);
}

RouteChangeResult removeRoute(const Route &route)
{
    if (route.unreachable)
        return removeUnreachable(route);
    const auto luid = interfaceLuid(route.interfaceName);
    if (!luid)
        return {RouteChange::unchanged, {}}; // the interface is gone, and its routes with it
    auto row = forwardRow(route, *luid);
    if (!row)
        return {RouteChange::failed, QStringLiteral("not a route: ") + route.text()};
    const auto result = DeleteIpForwardEntry2(&*row);
    if (result == NO_ERROR)
        return {RouteChange::done, {}};
    // Either code means there is no such route to delete, which is the state the caller wanted, so
    // removing twice is not an error.
    if (result == ERROR_NOT_FOUND || result == ERROR_FILE_NOT_FOUND)
        return {RouteChange::unchanged, {}};
    return failure(route, result);
}

} // namespace tavrine::platform
