#include "platform/routes.h"

#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <cstring>

namespace tavrine::platform {

namespace {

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
    if (name.isEmpty() || ConvertInterfaceNameToLuidW(reinterpret_cast<const wchar_t *>(name.utf16()), &luid) != NO_ERROR)
        return std::nullopt;
    return luid;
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
    InitializeIpForwardEntry(&row);
    row.InterfaceLuid = luid;
    row.DestinationPrefix.Prefix = socketAddress(route.network);
    row.DestinationPrefix.PrefixLength = UINT8(route.prefixLength);
    if (route.gateway.isNull()) {
        row.NextHop = {};
        row.NextHop.si_family = row.DestinationPrefix.Prefix.si_family;
    } else {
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
        return {RouteChange::failed, QStringLiteral("unreachable routes are not available on Windows")};
    const auto luid = interfaceLuid(route.interfaceName);
    if (!luid)
        return {RouteChange::failed, QStringLiteral("no interface ") + route.interfaceName};
    auto row = forwardRow(route, *luid);
    if (!row)
        return {RouteChange::failed, QStringLiteral("not a route: ") + route.text()};
    const auto result = CreateIpForwardEntry2(&*row);
    if (result == NO_ERROR)
        return {RouteChange::done, {}};
    if (result == ERROR_OBJECT_ALREADY_EXISTS)
        return {RouteChange::unchanged, {}};
    return failure(route, result);
}

RouteChangeResult removeRoute(const Route &route)
{
    if (route.unreachable)
        return {RouteChange::unchanged, {}}; // never added here
    const auto luid = interfaceLuid(route.interfaceName);
    if (!luid)
        return {RouteChange::unchanged, {}}; // the interface is gone, and its routes with it
    auto row = forwardRow(route, *luid);
    if (!row)
        return {RouteChange::failed, QStringLiteral("not a route: ") + route.text()};
    const auto result = DeleteIpForwardEntry2(&*row);
    if (result == NO_ERROR)
        return {RouteChange::done, {}};
    if (result == ERROR_NOT_FOUND || result == ERROR_FILE_NOT_FOUND)
        return {RouteChange::unchanged, {}};
    return failure(route, result);
}

} // namespace tavrine::platform
