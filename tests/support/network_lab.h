#pragma once

// A small network made by a test, for tests that must see where packets really go: the
// client (this test process), a veth link, and an "internet" on the far side of it that
// answers and counts every packet that reaches it. On request a second link stands in for a
// tunnel (for tests of the firewall without a tunnel client): one host is routed through it.
//
// Where code runs. The test process itself is the client: ctest starts every network test,
// as root, in a fresh network namespace of its own (OWN_NETWORK in tests/TavrineTests.cmake,
// tests/support/own-network.sh), so the code under test runs in-process exactly as in the
// application, and whatever it starts (the tunnel client, the whole application) inherits that
// namespace. The "internet" is a second namespace, held by a single-threaded helper process
// (tavrine-test-internet) that unshares it when it starts, makes the veth pair with one end
// put into this process's namespace, and runs the listeners. Neither namespace has a name:
// each ends with the last process in it, and the helper dies with the test (parent-death
// signal), so nothing can outlive a test, even one that crashes or is killed. There is no
// `ip netns` name to delete and no process left to find.
//
// Addresses, documentation ranges only:
//   client   lab0   192.0.2.2/25   2001:db8:1::2/64   default routes via the internet side
//   internet lab1   192.0.2.1/25   2001:db8:1::1/64
//            also 192.0.2.53, 2001:db8:1::53: another resolver on the link, as a home router's
//            or the one DHCP names would be (reached outside the tunnel even while it is up)
//   hosts of the internet, on its loopback: 198.51.100.7, 2001:db8:2::7 (a far host) and
//   203.0.113.1, 2001:db8:3::1 (for the tunnel client's peer).
// With the tunnel stand-in:
//   client   tvrnlab0  192.0.2.130/25  2001:db8:b::2/64  routes to the tunnel host over it
//   internet lab2      192.0.2.129/25  2001:db8:b::1/64
//   the tunnel host, on the internet's loopback: 203.0.113.200, 2001:db8:5::200
// The internet answers TCP on 443 and 53 (accept), UDP on 443 (echo) and 53 (DNS "refused"),
// each from the address asked, and ICMP echo (the kernel). It counts what arrives over the
// links per kind and destination:
// TCP connection attempts, UDP datagrams, ICMP echo requests, DNS (TCP attempts and UDP
// datagrams to port 53).
//
// Needs root (namespaces, raw sockets); unavailableReason() says why it cannot run here.
// Every probe is bounded in time; nothing loops without a bound.

#include <QHash>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <unistd.h>

namespace tavrine::test {

enum class Probe { tcp, udp, icmp, dns };

namespace lab {
inline const QString kClientLink = QStringLiteral("lab0");
inline const QHostAddress kClientV4{QStringLiteral("192.0.2.2")};
inline const QHostAddress kClientV6{QStringLiteral("2001:db8:1::2")};
inline const QHostAddress kGatewayV4{QStringLiteral("192.0.2.1")};
inline const QHostAddress kGatewayV6{QStringLiteral("2001:db8:1::1")};
inline const QHostAddress kResolverV4{QStringLiteral("192.0.2.53")};
inline const QHostAddress kResolverV6{QStringLiteral("2001:db8:1::53")};
inline const QHostAddress kFarHostV4{QStringLiteral("198.51.100.7")};
inline const QHostAddress kFarHostV6{QStringLiteral("2001:db8:2::7")};
inline const QHostAddress kPeerV4{QStringLiteral("203.0.113.1")};
inline const QHostAddress kPeerV6{QStringLiteral("2001:db8:3::1")};
inline const QString kTunnelLink = QStringLiteral("tvrnlab0");
inline const QHostAddress kTunnelClientV4{QStringLiteral("192.0.2.130")};
inline const QHostAddress kTunnelClientV6{QStringLiteral("2001:db8:b::2")};
inline const QHostAddress kTunnelGatewayV4{QStringLiteral("192.0.2.129")};
inline const QHostAddress kTunnelGatewayV6{QStringLiteral("2001:db8:b::1")};
inline const QHostAddress kTunnelHostV4{QStringLiteral("203.0.113.200")};
inline const QHostAddress kTunnelHostV6{QStringLiteral("2001:db8:5::200")};
inline constexpr quint16 kServicePort = 443;
inline constexpr quint16 kDnsPort = 53;
// A TCP probe that has not connected or failed by then has been swallowed on the way.
inline constexpr std::chrono::milliseconds kProbeTimeout{400};
} // namespace lab

class NetworkLab
{
public:
    // Why no lab can be built here (no root, no namespaces, the machine's own namespace), or nothing.
    static std::optional<QString> unavailableReason();

    // Builds the network, with the link that stands in for a tunnel if asked; error() says
    // what failed, if anything did.
    enum class TunnelStandIn { without, with };
    explicit NetworkLab(TunnelStandIn tunnel = TunnelStandIn::without);
    // Removes the link (and the routes over it) and ends the internet side and its namespace.
    ~NetworkLab();
    NetworkLab(const NetworkLab &) = delete;
    NetworkLab &operator=(const NetworkLab &) = delete;

    bool ready() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    // Packets that reached the internet since it started or was last reset.
    int arrivals(Probe kind, const QHostAddress &destination);
    int arrivalsTo(const QHostAddress &destination); // every kind
    // All counts, keyed "<kind> <destination>"; empty after a failed question.
    QHash<QString, int> allArrivals();
    bool resetArrivals();
    // A TCP connection attempt from the internet's side to `address` (one of this namespace's
    // own, reached over the link that stands in for the tunnel when it is that link's address);
    // true when it connected.
    bool dialFromInternet(const QHostAddress &address, quint16 port);

    // One probe of each kind to `destination`, sent from this namespace; returns once each TCP
    // probe has connected, failed or timed out (lab::kProbeTimeout).
    static void sendProbes(const QHostAddress &destination);
    static void sendProbe(Probe kind, const QHostAddress &destination);
    // Every probe of the list at once; returns once each TCP probe has connected, failed or
    // timed out (one lab::kProbeTimeout for all of them).
    static void sendProbes(const QList<std::pair<Probe, QHostAddress>> &probes);

    // Every route of every table of this namespace, both families, one JSON text per route as
    // `ip -j route show table all` prints it, sorted: equal lists mean equal tables.
    static QStringList routeTable();
    // The interface a packet to `destination` would leave by now; empty when there is no route.
    static QString routeDevice(const QHostAddress &destination);
    // A counter of /sys/class/net/<name>/statistics (tx_packets, rx_bytes, ...); -1 without it.
    static qint64 interfaceStatistic(const QString &interfaceName, const QString &counter);
    // Runs iproute2's `ip` with these arguments; empty on success, else what it said.
    static QString runIp(const QStringList &arguments);

private:
    QString build(TunnelStandIn tunnel);
    std::optional<QByteArray> ask(const QByteArray &command);

    std::unique_ptr<QProcess> m_internet;
    QString m_error;
};

QString probeName(Probe kind);

} // namespace tavrine::test

// For initTestCase(): skips with the reason where the lab cannot run, but fails as root, where
// it must run (CI is root: a skip there would hide a test that never ran).
#define TAVRINE_REQUIRE_NETWORK_LAB()                                                                                  \
    do {                                                                                                               \
        if (const auto why = tavrine::test::NetworkLab::unavailableReason()) {                                         \
            if (::geteuid() == 0)                                                                                      \
                QFAIL(qPrintable(*why));                                                                               \
            QSKIP(qPrintable(*why));                                                                                   \
        }                                                                                                              \
    } while (false)
