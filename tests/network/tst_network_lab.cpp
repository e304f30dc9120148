// The network lab that the routing, firewall and leak tests stand on: every kind of probe
// reaches the internet over IPv4 and IPv6 and is counted there, answers come from the address
// asked, the link that stands in for a tunnel carries its host, a route into nowhere keeps
// probes from arriving, and the lab leaves this namespace's links and routes as it found them.

#include "network_lab.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

using tavrine::test::NetworkLab;
using tavrine::test::Probe;
namespace lab = tavrine::test::lab;

Q_DECLARE_METATYPE(Probe)
Q_DECLARE_METATYPE(NetworkLab::TunnelStandIn)

namespace {

QStringList links()
{
    return QDir(QStringLiteral("/sys/class/net")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

} // namespace

class TestNetworkLab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TAVRINE_REQUIRE_NETWORK_LAB(); }

    void probesArrive_data()
    {
        QTest::addColumn<Probe>("kind");
        QTest::addColumn<QHostAddress>("destination");
        QTest::addColumn<int>("packets");
        for (const auto &host : {lab::kFarHostV4, lab::kFarHostV6}) {
            const auto family = host.protocol() == QAbstractSocket::IPv6Protocol ? "IPv6" : "IPv4";
            QTest::addRow("tcp %s", family) << Probe::tcp << host << 1;
            QTest::addRow("udp %s", family) << Probe::udp << host << 1;
            QTest::addRow("icmp %s", family) << Probe::icmp << host << 1;
            QTest::addRow("dns %s", family) << Probe::dns << host << 2; // a UDP query and a TCP attempt
        }
    }

    void probesArrive()
    {
        QFETCH(Probe, kind);
        QFETCH(QHostAddress, destination);
        QFETCH(int, packets);
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));

        NetworkLab::sendProbe(kind, destination);
        QTRY_COMPARE(network.arrivals(kind, destination), packets);
        QCOMPARE(network.arrivalsTo(destination), packets);
        QCOMPARE(network.allArrivals().size(), 1);

        QVERIFY(network.resetArrivals());
        QCOMPARE(network.arrivalsTo(destination), 0);
    }

    void answersComeFromTheAddressAsked()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        for (const auto &host : {lab::kPeerV4, lab::kPeerV6}) {
            QUdpSocket socket;
            QVERIFY(socket.writeDatagram(QByteArray("ping"), host, lab::kServicePort) > 0);
            QTRY_VERIFY(socket.hasPendingDatagrams());
            const auto answer = socket.receiveDatagram();
            QCOMPARE(answer.data(), QByteArray("ping"));
            QVERIFY2(answer.senderAddress().isEqual(host, QHostAddress::ConvertV4MappedToIPv4),
                     qPrintable(answer.senderAddress().toString()));
        }
    }

    void tunnelStandInCarriesItsHost()
    {
        NetworkLab network(NetworkLab::TunnelStandIn::with);
        QVERIFY2(network.ready(), qPrintable(network.error()));
        for (const auto &host : {lab::kTunnelHostV4, lab::kTunnelHostV6}) {
            QCOMPARE(NetworkLab::routeDevice(host), lab::kTunnelLink);
            NetworkLab::sendProbes(host);
            QTRY_COMPARE(network.arrivalsTo(host), 5);
        }
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), lab::kClientLink);
    }

    void probesIntoNowhereDoNotArrive()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        for (const auto &host : {lab::kFarHostV4, lab::kFarHostV6}) {
            const auto hostRoute = host.toString() + (host.protocol() == QAbstractSocket::IPv6Protocol ? "/128" : "/32");
            QCOMPARE(NetworkLab::runIp({QStringLiteral("route"), QStringLiteral("add"), QStringLiteral("blackhole"), hostRoute}),
                     QString());
            NetworkLab::sendProbes(host);
            // Control: the other host of the same family still answers, so the lab works.
            const auto other = host == lab::kFarHostV4 ? lab::kPeerV4 : lab::kPeerV6;
            NetworkLab::sendProbes(other);
            QTRY_COMPARE(network.arrivalsTo(other), 5);
            QCOMPARE(network.arrivalsTo(host), 0);
            QCOMPARE(NetworkLab::runIp({QStringLiteral("route"), QStringLiteral("del"), QStringLiteral("blackhole"), hostRoute}),
                     QString());
            QVERIFY(network.resetArrivals());
        }
    }

    void leavesNothingBehind_data()
    {
        QTest::addColumn<NetworkLab::TunnelStandIn>("tunnel");
        QTest::addRow("one link") << NetworkLab::TunnelStandIn::without;
        QTest::addRow("with the tunnel stand-in") << NetworkLab::TunnelStandIn::with;
    }

    void leavesNothingBehind()
    {
        QFETCH(NetworkLab::TunnelStandIn, tunnel);
        const auto linksBefore = links();
        const auto routesBefore = NetworkLab::routeTable();
        {
            NetworkLab network(tunnel);
            QVERIFY2(network.ready(), qPrintable(network.error()));
            QVERIFY(links().contains(lab::kClientLink));
            QCOMPARE(links().contains(lab::kTunnelLink), tunnel == NetworkLab::TunnelStandIn::with);
            QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV6), lab::kClientLink);
        }
        QCOMPARE(links(), linksBefore);
        QCOMPARE(NetworkLab::routeTable(), routesBefore);
    }
};

TAVRINE_TEST_MAIN(TestNetworkLab, QCoreApplication)
#include "tst_network_lab.moc"
