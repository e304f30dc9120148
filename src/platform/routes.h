#pragma once

// Routes of the system's main routing table, as the tunnel routing looks them up, adds and
// removes them. Each call is one quick request to the kernel and returns its answer at once.
//
// Linux: rtnetlink, spoken directly: the kernel's own error numbers tell "already there" and
// "not there" apart from real failures (no output of another program to parse, in whatever
// language), and no program needs to be installed. Every route added here carries a routing
// protocol number of our own ("proto 116" in `ip route`), and every removal names it, so a
// removal can only ever take a route this application added.
// Windows: the IP Helper API (GetBestRoute2, CreateIpForwardEntry2, DeleteIpForwardEntry2);
// interfaces go by the LUID-based names that networkInterfaces() lists. Windows' routing table
// refuses unreachable routes; one is made of persistent firewall filters of ours instead
// (platform/windows/wfp/), which block the prefix except towards the more specific routes in
// the table when it is added, as a route look-up would have chosen them over it.

#include <QHostAddress>
#include <QString>

#include <optional>

namespace tavrine::platform {

struct Route
{
    QHostAddress network;   // the destination network's address
    int prefixLength = 0;
    QHostAddress gateway;   // null: straight onto the interface (a point-to-point tunnel)
    QString interfaceName;  // empty for an unreachable route
    bool unreachable = false; // traffic that matches goes nowhere and fails at once

    bool operator==(const Route &other) const
    {
        return network == other.network && prefixLength == other.prefixLength && gateway == other.gateway
            && interfaceName == other.interfaceName && unreachable == other.unreachable;
    }
    // "0.0.0.0/1 dev tun0", "203.0.113.1/32 via 192.0.2.1 dev eth0", "unreachable ::/1"
    QString text() const;
};

// Where a packet to an address would go now.
struct RouteLookup
{
    QString interfaceName;
    QHostAddress gateway; // null when the destination is on the interface's own link
};

enum class RouteChange {
    done,      // added, or removed
    unchanged, // an add found the route already there; a removal found it gone
    failed,
};

struct RouteChangeResult
{
    RouteChange change = RouteChange::failed;
    QString errorText; // what the system said, when it failed
};

// The route the system would use for `destination`; nothing when there is none (or the look-up
// cannot be made).
std::optional<RouteLookup> lookUpRoute(const QHostAddress &destination);

RouteChangeResult addRoute(const Route &route);

// Removes the route if it is one this application added; a route that is gone already
// (with its interface, say) is `unchanged`.
RouteChangeResult removeRoute(const Route &route);

} // namespace tavrine::platform
