// The network lab that the routing and leak tests stand on: every kind of probe reaches the
// internet over IPv4 and IPv6 and is counted there, a route into nowhere keeps probes from
// arriving, and the lab leaves this namespace's links and routes as it found them.

#include "network_lab.h"
#include "test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

using tavrine::test::NetworkLab;
using tavrine::test::Probe;
namespace lab = tavrine::test::lab;

Q_DECLARE_METATYPE(Probe)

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

    void leavesNothingBehind()
    {
        const auto linksBefore = links();
        const auto routesBefore = NetworkLab::routeTable();
        {
            NetworkLab network;
            QVERIFY2(network.ready(), qPrintable(network.error()));
            QVERIFY(links().contains(lab::kClientLink));
            QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV6), lab::kClientLink);
        }
        QCOMPARE(links(), linksBefore);
        QCOMPARE(NetworkLab::routeTable(), routesBefore);
    }
};

TAVRINE_TEST_MAIN(TestNetworkLab, QCoreApplication)
#include "tst_network_lab.moc"
