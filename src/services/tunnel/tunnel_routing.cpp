/*
 * Routes a tunnel's traffic by adding two half-space routes per IP family, after giving the
 * tunnel's own peers host routes outside it. Routes added here are written to the settings as JSON
 * one by one, so that a later run can remove them or take them over. routeThroughTunnel() starts
 * by removing recorded routes, and adoptTunnel() falls back to it when the record does not fit.
 * Both end in verify(), which asks the system where probe addresses really lead and can turn a
 * family's result into failed.
 */
#include "services/tunnel/tunnel_routing.h"

#include "services/core/settings.h"

#include <nlohmann/json.hpp>

namespace tavrine {

namespace {

// Anything that is not IPv6 counts as IPv4, so callers can treat the result as one of two values.
QAbstractSocket::NetworkLayerProtocol familyOf(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv6Protocol ? QAbstractSocket::IPv6Protocol
                                                               : QAbstractSocket::IPv4Protocol;
}

// The two halves of a family's address space: together they cover it, each is more specific
// than a default route.
QList<platform::Route> halves(QAbstractSocket::NetworkLayerProtocol family, const QString &interfaceName,
                              bool unreachable)
{
    const bool v6 = family == QAbstractSocket::IPv6Protocol;
    const QHostAddress low(v6 ? QStringLiteral("::") : QStringLiteral("0.0.0.0"));
    const QHostAddress high(v6 ? QStringLiteral("8000::") : QStringLiteral("128.0.0.0"));
    const auto name = unreachable ? QString() : interfaceName;
    return {platform::Route{low, 1, {}, name, unreachable}, platform::Route{high, 1, {}, name, unreachable}};
}

// The full length covers this single address, which makes the route more specific than the halves,
// so it wins over them.
int hostPrefix(const QHostAddress &address)
{
    return familyOf(address) == QAbstractSocket::IPv6Protocol ? 128 : 32;
}

// Must stay in step with routeFromJson(). A null gateway is written as an empty string, which is
// read back as no gateway.
nlohmann::ordered_json routeJson(const platform::Route &route)
{
    nlohmann::ordered_json json;
    json["network"] = route.network.toString().toStdString();
    json["prefix"] = route.prefixLength;
    json["gateway"] = route.gateway.isNull() ? std::string() : route.gateway.toString().toStdString();
    json["interface"] = route.interfaceName.toStdString();
    json["unreachable"] = route.unreachable;
    return json;
}

// A missing member takes its default, and the -1 for a missing prefix makes the entry invalid. A
// member of the wrong type makes value() throw, which loadRecord() catches. An empty gateway is
// valid; one that is given but does not parse is not.
std::optional<platform::Route> routeFromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        return std::nullopt;
    platform::Route route;
    route.network = QHostAddress(QString::fromStdString(json.value("network", std::string())));
    route.prefixLength = json.value("prefix", -1);
    const auto gateway = json.value("gateway", std::string());
    if (!gateway.empty())
        route.gateway = QHostAddress(QString::fromStdString(gateway));
    route.interfaceName = QString::fromStdString(json.value("interface", std::string()));
    route.unreachable = json.value("unreachable", false);
    if (route.network.isNull() || route.prefixLength < 0 || (!gateway.empty() && route.gateway.isNull()))
        return std::nullopt;
    return route;
}

} // namespace

TunnelRouter::TunnelRouter(Settings *settings)
    : m_settings(settings)
{
}

RouteRecord TunnelRouter::loadRecord() const
{
    RouteRecord record;
    const auto text = m_settings->tunnelRoutes();
    if (text.isEmpty())
        return record;
    try {
        const auto json = nlohmann::json::parse(text.toStdString());
        record.tunnelInterface = QString::fromStdString(json.value("tunnel", std::string()));
        for (const auto &entry : json.value("routes", nlohmann::json::array())) {
            // An invalid entry is skipped and the others are kept, whereas a JSON exception
            // discards the whole record.
            if (const auto route = routeFromJson(entry))
                record.routes.append(*route);
        }
    } catch (const nlohmann::json::exception &) {
        return {}; // unreadable: nothing can be removed by it
    }
    return record;
}

const QHostAddress TunnelRouter::kInternetProbeV4{QStringLiteral("1.1.1.1")};
const QHostAddress TunnelRouter::kInternetProbeV6{QStringLiteral("2606:4700:4700::1111")};
const QList<QHostAddress> TunnelRouter::kVerificationProbes{
    TunnelRouter::kInternetProbeV4, QHostAddress(QStringLiteral("149.112.112.112")), TunnelRouter::kInternetProbeV6};

QString familyRoutingText(FamilyRouting routing)
{
    switch (routing) {
    case FamilyRouting::byClient:
        return QStringLiteral("routed by the client");
    case FamilyRouting::byApp:
        return QStringLiteral("routed into the tunnel");
    case FamilyRouting::blocked:
        return QStringLiteral("blocked");
    case FamilyRouting::failed:
        return QStringLiteral("not routed");
    }
    return {};
}

TunnelRouting TunnelRouter::routeThroughTunnel(const QString &tunnelInterface, const QList<QHostAddress> &peers)
{
    TunnelRouting result;
    // Earlier routes go first, as they would distort the look-ups below. If one cannot be removed,
    // nothing new is added.
    if (const auto stale = removeRecorded(); !stale.isEmpty()) {
        result.error = QStringLiteral("routes of an earlier tunnel could not be removed: ") + stale;
        return result;
    }
    // The interface name is stored with the routes; adoptTunnel() later compares it to tell
    // whether the record belongs to its tunnel.
    m_record = {tunnelInterface, {}};

    // Look first, change after: once the halves are in, every look-up leads into the tunnel.
    const auto leadsIntoTunnel = [&tunnelInterface](const QHostAddress &address) {
        const auto lookup = platform::lookUpRoute(address);
        return lookup && lookup->interfaceName == tunnelInterface;
    };
    const bool v4ByClient = leadsIntoTunnel(kInternetProbeV4);
    const bool v6ByClient = leadsIntoTunnel(kInternetProbeV6);

    // The client's own way out, for each family that is about to be routed into the tunnel.
    bool v4PeerKept = true;
    bool v6PeerKept = true;
    for (const auto &peer : peers) {
        const bool v6 = familyOf(peer) == QAbstractSocket::IPv6Protocol;
        // A family the client already routes gets no halves from here, so its peers need no host
        // route either.
        if (v6 ? v6ByClient : v4ByClient)
            continue;
        const auto lookup = platform::lookUpRoute(peer);
        if (!lookup || lookup->interfaceName == tunnelInterface)
            continue; // no way to it outside the tunnel: nothing to keep out of it
        QString error;
        if (!add({peer, hostPrefix(peer), lookup->gateway, lookup->interfaceName, false}, result, error)) {
            (v6 ? v6PeerKept : v4PeerKept) = false;
            if (result.error.isEmpty())
                result.error = QStringLiteral("the tunnel's peer could not be kept outside it: ") + error;
        }
    }

    // Routing a family whose peer could not be kept outside would send the tunnel into itself.
    if (v4ByClient)
        result.ipv4 = FamilyRouting::byClient;
    else if (v4PeerKept)
        result.ipv4 = routeFamily(QAbstractSocket::IPv4Protocol, tunnelInterface, result);
    if (v6ByClient)
        result.ipv6 = FamilyRouting::byClient;
    else if (v6PeerKept)
        result.ipv6 = routeFamily(QAbstractSocket::IPv6Protocol, tunnelInterface, result);
    // One blocked family is acceptable, since the other still carries traffic; with both blocked
    // the tunnel is useless, and that is reported as an error.
    if (result.error.isEmpty() && result.ipv4 == FamilyRouting::blocked && result.ipv6 == FamilyRouting::blocked)
        result.error = QStringLiteral("the tunnel carries neither IPv4 nor IPv6");
    verify(tunnelInterface, result);
    return result;
}

// Looks up each probe and marks its family failed when the answer does not fit. This covers
// families routed by the client too. Once a family has failed, its remaining probes are skipped.
void TunnelRouter::verify(const QString &tunnelInterface, TunnelRouting &result) const
{
    for (const auto &probe : kVerificationProbes) {
        const bool v6 = familyOf(probe) == QAbstractSocket::IPv6Protocol;
        auto &family = v6 ? result.ipv6 : result.ipv4;
        if (family == FamilyRouting::failed)
            continue; // already said
        const auto lookup = platform::lookUpRoute(probe);
        const bool intoTunnel = lookup && lookup->interfaceName == tunnelInterface;
        // A family that is blocked may lead nowhere; nothing else may lead anywhere but in.
        if (intoTunnel || (family == FamilyRouting::blocked && !lookup))
            continue;
        family = FamilyRouting::failed;
        // The family is marked failed either way, but an earlier error text is kept, and `clash`
        // is then left alone.
        if (!result.error.isEmpty())
            continue;
        // A route that exists but leads elsewhere means something else holds it; no route at all
        // is not a clash.
        result.clash = lookup.has_value();
        result.error = lookup ? QStringLiteral("Another program holds the routes this tunnel needs: traffic to %1 "
                                               "leaves through %2, not through the tunnel.")
                                    .arg(probe.toString(), lookup->interfaceName)
                              : QStringLiteral("traffic to %1 has no route into the tunnel").arg(probe.toString());
    }
}

// Takes over the routes an earlier run recorded for the same interface. With no record, or one for
// another interface, it routes from scratch.
TunnelRouting TunnelRouter::adoptTunnel(const QString &tunnelInterface, const QList<QHostAddress> &peers)
{
    auto record = loadRecord();
    if (record.isEmpty() || record.tunnelInterface != tunnelInterface)
        return routeThroughTunnel(tunnelInterface, peers);
    // Each recorded route is asserted again: one still in place stays as it is, one that went
    // missing comes back. Only when one cannot be put back (the peer's way has changed while
    // no window watched) is the tunnel routed afresh.
    for (const auto &route : std::as_const(record.routes)) {
        // m_record is not set yet at this point; the fallback reads the record from the settings
        // itself and removes those routes before adding new ones.
        if (platform::addRoute(route).change == platform::RouteChange::failed)
            return routeThroughTunnel(tunnelInterface, peers);
    }
    m_record = record;
    TunnelRouting kept;
    kept.added = record.routes;
    // Works out each family's state from the record: halves have prefix length 1, while peer
    // routes have 32 or 128. A family with no recorded half is taken to be routed by the client,
    // which verify() then puts to the test.
    const auto familyRouting = [&record](QAbstractSocket::NetworkLayerProtocol family) {
        for (const auto &route : std::as_const(record.routes)) {
            if (route.prefixLength == 1 && familyOf(route.network) == family)
                return route.unreachable ? FamilyRouting::blocked : FamilyRouting::byApp;
        }
        return FamilyRouting::byClient;
    };
    kept.ipv4 = familyRouting(QAbstractSocket::IPv4Protocol);
    kept.ipv6 = familyRouting(QAbstractSocket::IPv6Protocol);
    verify(tunnelInterface, kept);
    return kept;
}

// Tries to send a family into the tunnel, and if that fails closes it with unreachable routes, so
// that its traffic does not leave outside the tunnel. Returns failed only when neither worked.
FamilyRouting TunnelRouter::routeFamily(QAbstractSocket::NetworkLayerProtocol family, const QString &tunnelInterface,
                                        TunnelRouting &result)
{
    QString tunnelError;
    // Remembered so that the rollback stops at this family's own routes. With one peer route in
    // place the count is 1; if the low half goes in and the high one fails, the list shrinks from
    // 2 back to 1 and the peer route stays.
    const auto added = result.added.size();
    bool routed = true;
    // After a failure the && skips the remaining half, so tunnelError keeps the reason of the
    // first one.
    for (const auto &route : halves(family, tunnelInterface, false))
        routed = routed && add(route, result, tunnelError);
    if (routed)
        return FamilyRouting::byApp;

    // Take back the half that went in, then close the family instead.
    while (result.added.size() > added) {
        const auto route = result.added.takeLast();
        platform::removeRoute(route);
        m_record.routes.removeAll(route);
    }
    // The loop changed the record in memory only; this writes the shortened list to the settings.
    record(m_record);
    QString blockError;
    bool blocked = true;
    for (const auto &route : halves(family, tunnelInterface, true))
        blocked = blocked && add(route, result, blockError);
    if (blocked)
        return FamilyRouting::blocked;
    if (result.error.isEmpty())
        result.error = QStringLiteral("traffic could not be routed into the tunnel: ") + tunnelError
                     + QStringLiteral("; nor blocked: ") + blockError;
    return FamilyRouting::failed;
}

// Adds one route and, if it is new, notes it in the result and the record. The settings are
// written after every new route, so a run that ends midway still leaves a record of what it added.
// `error` is set only on failure.
bool TunnelRouter::add(const platform::Route &route, TunnelRouting &result, QString &error)
{
    const auto change = platform::addRoute(route);
    switch (change.change) {
    case platform::RouteChange::done:
        result.added.append(route);
        m_record.routes.append(route);
        record(m_record);
        return true;
    case platform::RouteChange::unchanged:
        return true; // the same route is there already; it is not ours to record or remove
    case platform::RouteChange::failed:
        error = change.errorText;
        return false;
    }
    return false;
}

RouteRecord TunnelRouter::recorded() const
{
    return loadRecord();
}

// Removes the recorded routes, last added first, so the halves go before the peer routes; the
// other way round, the client's own traffic would briefly lead into the tunnel. Returns the joined
// failure texts, empty when all went well.
QString TunnelRouter::removeRecorded()
{
    auto record = loadRecord();
    QStringList failures;
    QList<platform::Route> kept;
    for (auto it = record.routes.crbegin(); it != record.routes.crend(); ++it) {
        const auto change = platform::removeRoute(*it);
        if (change.change == platform::RouteChange::failed) {
            failures.append(change.errorText);
            // What could not be removed stays recorded for another attempt. Prepending undoes the
            // reversed walk: if the last two of three routes fail, they are kept in their original
            // order.
            kept.prepend(*it);
        }
    }
    record.routes = kept;
    // `this->` is needed because the local variable hides the method of the same name.
    this->record(record);
    m_record = record;
    return failures.join(QStringLiteral("; "));
}

// A record without routes is stored as an empty string, which loadRecord() reads as nothing
// recorded; the interface name is dropped with it.
void TunnelRouter::record(const RouteRecord &record)
{
    if (record.routes.isEmpty()) {
        m_settings->setTunnelRoutes(QString());
        return;
    }
    nlohmann::ordered_json json;
    json["tunnel"] = record.tunnelInterface.toStdString();
    json["routes"] = nlohmann::ordered_json::array();
    for (const auto &route : record.routes)
        json["routes"].push_back(routeJson(route));
    m_settings->setTunnelRoutes(QString::fromStdString(json.dump()));
}

} // namespace tavrine
