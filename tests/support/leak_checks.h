#pragma once

// What the leak tests look at, in the network lab (network_lab.h): the stand-in tunnel client
// making a real TUN device and sending its own packets to its peer in the lab's internet, and
// probes from the test's process that leave outside the tunnel, or would without the block.
// Used by the kill switch's leak test and the system service's test.

#include "network_lab.h"

#include <QUdpSocket>
#include <QtTest>

namespace tavrine::test {

// The stand-in's datagrams to its peer come this often.
inline constexpr int kPeerTrafficIntervalMs = 50;

// The stand-in as a tunnel client with a TUN device named `<tunnelNamePrefix>N` whose peer sits
// in the lab's internet, sending its own packets there.
inline void useStandinWithPeerTraffic(const QString &tunnelNamePrefix)
{
    namespace lab = tavrine::test::lab;
    qputenv("USQUE_STANDIN_TUN", "1");
    qputenv("USQUE_STANDIN_REQUIRE_TUN", "1");
    qputenv("USQUE_STANDIN_TUN_NAME", (tunnelNamePrefix + QStringLiteral("%d")).toUtf8());
    qputenv("USQUE_STANDIN_TUN_ADDRESS", "192.0.2.200");
    qputenv("USQUE_STANDIN_TUN_PEER", "192.0.2.201");
    qputenv("USQUE_STANDIN_TUN_ADDRESS6", "2001:db8:4::2");
    qputenv("USQUE_STANDIN_ENDPOINT_V4", lab::kPeerV4.toString().toUtf8());
    qputenv("USQUE_STANDIN_ENDPOINT_V6", lab::kPeerV6.toString().toUtf8());
    qputenv("USQUE_STANDIN_PEER_TRAFFIC",
            QStringLiteral("%1:%2").arg(lab::kPeerV4.toString()).arg(lab::kServicePort).toUtf8());
    qputenv("USQUE_STANDIN_PEER_TRAFFIC_INTERVAL_MS", QByteArray::number(kPeerTrafficIntervalMs));
}

// Probes from this process that leave outside the tunnel, or would without the block: the
// link's router, another resolver on the link, a far host (outside the tunnel while it is
// down), and the client's peer (which only the client itself may reach; it sends UDP to the
// IPv4 peer, so that one is left out here).
inline QList<std::pair<Probe, QHostAddress>> outsideProbes()
{
    namespace lab = tavrine::test::lab;
    QList<std::pair<Probe, QHostAddress>> probes;
    for (const auto &host : {lab::kGatewayV4, lab::kGatewayV6, lab::kFarHostV4, lab::kFarHostV6}) {
        for (const auto kind : {Probe::tcp, Probe::udp, Probe::icmp, Probe::dns})
            probes.append({kind, host});
    }
    probes.append({Probe::dns, lab::kResolverV4});
    probes.append({Probe::dns, lab::kResolverV6});
    for (const auto kind : {Probe::tcp, Probe::icmp})
        probes.append({kind, lab::kPeerV4});
    for (const auto kind : {Probe::tcp, Probe::udp, Probe::icmp})
        probes.append({kind, lab::kPeerV6});
    return probes;
}

// Packets one probe of a kind sends (DNS asks over UDP and TCP).
inline int packetsOf(Probe kind)
{
    return kind == Probe::dns ? 2 : 1;
}

// Each check records its failure with QtTest and returns; the caller goes on only while
// QTest::currentTestFailed() is false.
class LeakChecks
{
public:
    LeakChecks(NetworkLab &network, QString tunnelNamePrefix)
        : m_network(network)
        , m_tunnelNamePrefix(std::move(tunnelNamePrefix))
    {
    }

    // Sends the outside probes; with `arrive`, waits until each has arrived, else checks
    // that none did (a dropped TCP probe waits its full time: the others had as long).
    void expectOutsideProbes(bool arrive)
    {
        QVERIFY(m_network.resetArrivals());
        const auto probes = outsideProbes();
        NetworkLab::sendProbes(probes);
        for (const auto &[kind, host] : probes) {
            const auto what = (probeName(kind) + QLatin1Char(' ') + host.toString()).toUtf8();
            if (arrive)
                QTRY_VERIFY2(m_network.arrivals(kind, host) >= packetsOf(kind), what.constData());
            else
                QVERIFY2(m_network.arrivals(kind, host) == 0, what.constData());
        }
    }

    void expectClientReachesPeer()
    {
        const int before = m_network.arrivals(Probe::udp, lab::kPeerV4);
        QTRY_VERIFY(m_network.arrivals(Probe::udp, lab::kPeerV4) > before + 2);
    }

    void expectTrafficIntoTunnel()
    {
        const auto tunnel = NetworkLab::routeDevice(lab::kFarHostV4);
        QVERIFY2(tunnel.startsWith(m_tunnelNamePrefix), qPrintable(tunnel));
        const auto intoTunnel = NetworkLab::interfaceStatistic(tunnel, QStringLiteral("tx_packets"));
        NetworkLab::sendProbes({{Probe::udp, lab::kFarHostV4}, {Probe::udp, lab::kFarHostV6}});
        QTRY_VERIFY(NetworkLab::interfaceStatistic(tunnel, QStringLiteral("tx_packets")) >= intoTunnel + 2);
        // DNS to a resolver out there would go into the tunnel too, but only the tunnel's own
        // resolver may be asked: the query is dropped on its way, and the sender is told so.
        for (const auto &host : {lab::kFarHostV4, lab::kFarHostV6}) {
            QUdpSocket socket;
            QVERIFY(socket.writeDatagram(QByteArray("probe"), host, lab::kServicePort) > 0);
            QCOMPARE(socket.writeDatagram(QByteArray("query"), host, lab::kDnsPort), qint64(-1));
        }
    }

private:
    NetworkLab &m_network;
    QString m_tunnelNamePrefix;
};

} // namespace tavrine::test
