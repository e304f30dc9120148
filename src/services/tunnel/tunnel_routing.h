#pragma once

// Makes "connected" true to its word: traffic to the internet goes through the tunnel.
//
// The tunnel client brings its interface up; whether it also routes into it depends on the
// client (the real one leaves routing to its caller). So once the tunnel interface is known,
// each address family is checked with a route look-up for a public address. Where that does
// not lead into the tunnel, the two halves of the family's address space (0.0.0.0/1 and
// 128.0.0.0/1, ::/1 and 8000::/1) are routed into the tunnel: more specific than any default
// route, which stays as it is, and less specific than the routes of the local network. First,
// though, each of the client's own peers gets a host route along the way it is reached now, so
// the tunnel's own packets do not loop into the tunnel. A tunnel that cannot carry a family
// (it has no address of it) gets that family's halves as unreachable routes instead (on
// Windows, firewall filters that stand in for them; see platform/routes.h): its traffic then
// fails at once rather than leaving outside the tunnel.
//
// Routes are verified, not assumed: a route of the same prefix that is already there may lead
// elsewhere (another VPN holding one half of the address space), so once routing is done, the
// way to public addresses of each routed family is looked up and must lead into the tunnel.
//
// Every route added is recorded in the preferences as soon as it is in place, so a later run
// can remove it, or keep it for a tunnel that outlived the window. Removal takes exactly the
// recorded routes; a route already gone (with its interface) counts as removed.

#include "platform/routes.h"

#include <QHostAddress>
#include <QList>
#include <QString>

namespace tavrine {

class Settings;

enum class FamilyRouting {
    byClient, // the client routed the family into the tunnel itself; nothing was added
    byApp,    // the halves were routed into the tunnel here
    blocked,  // the tunnel cannot carry the family; its halves are unreachable
    failed,   // neither routed nor blocked: the family's traffic may still leave outside
};

struct TunnelRouting
{
    FamilyRouting ipv4 = FamilyRouting::failed;
    FamilyRouting ipv6 = FamilyRouting::failed;
    QList<platform::Route> added; // in the order they were added
    QString error;                // why the traffic is not (all) in the tunnel; empty when it is
    bool clash = false;           // another program's routes take the traffic elsewhere

    bool complete() const { return error.isEmpty(); }
};

// What has been added for a tunnel and not yet removed, by this run or an earlier one.
struct RouteRecord
{
    QString tunnelInterface;
    QList<platform::Route> routes;

    bool isEmpty() const { return routes.isEmpty(); }
};

class TunnelRouter
{
public:
    // The record of the routes put up is kept in `settings`, for a later run to remove.
    explicit TunnelRouter(Settings *settings);

    // Addresses only looked up, never sent to: where traffic to the internet would go now.
    static const QHostAddress kInternetProbeV4;
    static const QHostAddress kInternetProbeV6;
    // One public address in each half of the IPv4 space, and one of the IPv6 space (the upper
    // half of which holds no public address).
    static const QList<QHostAddress> kVerificationProbes;

    // Makes sure the internet's traffic goes through `tunnelInterface`, with the client's own
    // traffic to `peers` kept outside it. Routes recorded earlier are removed first: they
    // belong to a tunnel that is no longer the one being routed.
    TunnelRouting routeThroughTunnel(const QString &tunnelInterface, const QList<QHostAddress> &peers);

    // For a tunnel that outlived an earlier run and is taken over: the routes recorded for this
    // interface are kept (any that went missing are put back); a record for another interface,
    // or one that cannot be put back, makes way for fresh routing.
    TunnelRouting adoptTunnel(const QString &tunnelInterface, const QList<QHostAddress> &peers);

    RouteRecord recorded() const;

    // Removes the recorded routes, newest first, and forgets those that are gone. Returns what
    // failed (those stay recorded for the next attempt); empty when all went.
    QString removeRecorded();

private:
    // Looks up where traffic to the internet goes now, family by family, and marks the routing
    // failed where it does not lead into the tunnel.
    void verify(const QString &tunnelInterface, TunnelRouting &result) const;
    FamilyRouting routeFamily(QAbstractSocket::NetworkLayerProtocol family, const QString &tunnelInterface,
                              TunnelRouting &result);
    bool add(const platform::Route &route, TunnelRouting &result, QString &error);
    void record(const RouteRecord &record);
    RouteRecord loadRecord() const;

    Settings *m_settings;
    RouteRecord m_record;
};

QString familyRoutingText(FamilyRouting routing);

} // namespace tavrine
