// CONNECTED means the traffic goes through the tunnel. In a network made by the test, the
// controller connects with the stand-in tunnel client making a real TUN device: probes to a
// host of the internet then reach the tunnel and not the internet, whether the client routes
// by itself or leaves routing to its caller; the client's own peer stays reachable outside;
// no route is there twice. Disconnect, a lost tunnel and taking over a tunnel after a restart
// leave the routing table exactly as it was before. A tunnel that cannot be routed is never
// called connected: neither when another program's routes take the traffic elsewhere, nor when
// a tunnel taken over from an earlier run is found unrouted. The tunnel is the client's own
// device, never an interface that merely appeared while it started.

#include "network_lab.h"
#include "test_environment.h"

#include "controller_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>

using namespace std::chrono_literals;
using tavrine::VPNState;
using tavrine::test::ControllerFixture;
using tavrine::test::NetworkLab;
namespace lab = tavrine::test::lab;

namespace {

// Packets a full set of probes to one host sends (NetworkLab::sendProbes): UDP, ICMP, DNS over
// UDP, two TCP attempts.
constexpr int kProbePackets = 5;
const QString kTunnelNamePrefix = QStringLiteral("tvrnrt");
// The self-routing stand-in runs `ip` several times after its device is up; on a loaded
// machine that can outlast the quick grace, and the controller would then route first.
constexpr auto kSelfRoutingGrace = 1500ms;
// Long enough to do something while the client is in its grace period.
constexpr auto kLongGrace = 2s;
constexpr qint64 kLongGraceMs = std::chrono::milliseconds(kLongGrace).count();
// Time for the cut-off connect to give up once its grace has ended.
constexpr int kGraceEndMarginMs = 500;
// An interface of somebody else's: another VPN, a container's bridge, a USB network adapter.
// Its name sorts before the stand-in's, so a guess among new interfaces would pick it.
const QString kForeignLink = QStringLiteral("tvrnaa0");

// Runs `ip` with these words; empty on success.
QString ip(const QString &words)
{
    return NetworkLab::runIp(words.split(QLatin1Char(' ')));
}

// The foreign link: one end of a veth pair, both ends up (removing one removes the pair).
void addForeignLink()
{
    QCOMPARE(ip(QStringLiteral("link add %1 type veth peer name %1p").arg(kForeignLink)), QString());
    QCOMPARE(ip(QStringLiteral("link set %1p up").arg(kForeignLink)), QString());
    QCOMPARE(ip(QStringLiteral("link set %1 up").arg(kForeignLink)), QString());
}

// The stand-in as a tunnel client whose peer sits in the lab's internet.
void useRoutableStandin(bool selfRouting, bool deviceUp = true, bool ipv6 = true)
{
    qputenv("USQUE_STANDIN_TUN", "1");
    qputenv("USQUE_STANDIN_REQUIRE_TUN", "1");
    qputenv("USQUE_STANDIN_TUN_NAME", (kTunnelNamePrefix + QStringLiteral("%d")).toUtf8());
    // The tunnel's own addresses: outside the lab's link (192.0.2.0/25) and its hosts.
    qputenv("USQUE_STANDIN_TUN_ADDRESS", "192.0.2.200");
    qputenv("USQUE_STANDIN_TUN_PEER", "192.0.2.201");
    if (ipv6)
        qputenv("USQUE_STANDIN_TUN_ADDRESS6", "2001:db8:4::2");
    else
        qunsetenv("USQUE_STANDIN_TUN_ADDRESS6");
    qputenv("USQUE_STANDIN_ENDPOINT_V4", lab::kPeerV4.toString().toUtf8());
    qputenv("USQUE_STANDIN_ENDPOINT_V6", lab::kPeerV6.toString().toUtf8());
    qputenv("USQUE_STANDIN_SELF_ROUTE", selfRouting ? "1" : "0");
    qputenv("USQUE_STANDIN_TUN_DOWN", deviceUp ? "0" : "1");
}

int routesTo(const QString &destination)
{
    int count = 0;
    for (const auto &route : NetworkLab::routeTable()) {
        if (route.contains(QStringLiteral("\"dst\":\"%1\"").arg(destination)))
            ++count;
    }
    return count;
}

QString tunnelDevice()
{
    return NetworkLab::routeDevice(lab::kFarHostV4);
}

} // namespace

class TestRoutedTunnel : public QObject
{
    Q_OBJECT

private:
    // Connected: the internet's traffic goes into the tunnel, each route once, the peer outside.
    void verifyTrafficInTunnel(NetworkLab &network)
    {
        const auto tunnel = tunnelDevice();
        QVERIFY2(tunnel.startsWith(kTunnelNamePrefix), qPrintable(tunnel));
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV6), tunnel);
        for (const auto &destination : {QStringLiteral("0.0.0.0/1"), QStringLiteral("128.0.0.0/1"),
                                        QStringLiteral("::/1"), QStringLiteral("8000::/1"),
                                        lab::kPeerV4.toString(), lab::kPeerV6.toString()})
            QVERIFY2(routesTo(destination) == 1, qPrintable(destination));
        QCOMPARE(NetworkLab::routeDevice(lab::kPeerV4), lab::kClientLink);
        QCOMPARE(NetworkLab::routeDevice(lab::kPeerV6), lab::kClientLink);

        QVERIFY(network.resetArrivals());
        const auto sentBefore = NetworkLab::interfaceStatistic(tunnel, QStringLiteral("tx_packets"));
        NetworkLab::sendProbes(lab::kFarHostV4);
        NetworkLab::sendProbes(lab::kFarHostV6);
        QTRY_VERIFY(NetworkLab::interfaceStatistic(tunnel, QStringLiteral("tx_packets")) >= sentBefore + 2 * kProbePackets);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV4), 0);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV6), 0);
    }

    // Disconnected: the table as it was, and the internet reached outside again.
    void verifyTableRestored(NetworkLab &network, const QStringList &routesBefore)
    {
        QTRY_COMPARE(NetworkLab::routeTable(), routesBefore); // the device goes a moment after its process
        QVERIFY(network.resetArrivals());
        NetworkLab::sendProbes(lab::kFarHostV4);
        QTRY_COMPARE(network.arrivalsTo(lab::kFarHostV4), kProbePackets);
    }

private Q_SLOTS:
    void initTestCase() { TAVRINE_REQUIRE_NETWORK_LAB(); }

    void cleanup()
    {
        ip(QStringLiteral("link del ") + kForeignLink); // gone already in most tests
        for (const char *name : {"USQUE_STANDIN_TUN", "USQUE_STANDIN_REQUIRE_TUN", "USQUE_STANDIN_TUN_NAME",
                                 "USQUE_STANDIN_TUN_ADDRESS", "USQUE_STANDIN_TUN_PEER", "USQUE_STANDIN_TUN_ADDRESS6",
                                 "USQUE_STANDIN_ENDPOINT_V4", "USQUE_STANDIN_ENDPOINT_V6", "USQUE_STANDIN_SELF_ROUTE",
                                 "USQUE_STANDIN_TUN_DOWN"})
            qunsetenv(name);
    }

    void connectedMeansThroughTheTunnel_data()
    {
        QTest::addColumn<bool>("selfRouting");
        QTest::addRow("client leaves routing to the app") << false;
        QTest::addRow("client routes by itself") << true;
    }

    void connectedMeansThroughTheTunnel()
    {
        QFETCH(bool, selfRouting);
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        const auto routesBefore = NetworkLab::routeTable();
        useRoutableStandin(selfRouting);

        auto usqueTiming = tavrine::test::quickUsqueTiming();
        if (selfRouting)
            usqueTiming.gracePeriod = kSelfRoutingGrace;
        ControllerFixture fixture(true, tavrine::test::quickConnectionTiming(), usqueTiming);
        tavrine::test::waitFor(fixture.vpn->connect());
        QVERIFY2(fixture.vpn->state() == VPNState::connected, qPrintable(fixture.vpn->errorMessageText()));
        verifyTrafficInTunnel(network);

        tavrine::test::waitFor(fixture.vpn->disconnect());
        QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
        verifyTableRestored(network, routesBefore);
    }

    // The tunnel client dies (kill switch off: the tunnel is given up): the host routes kept for
    // its peer go as well as the device's.
    void aLostTunnelLeavesNoRoute()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        const auto routesBefore = NetworkLab::routeTable();
        useRoutableStandin(false);
        ControllerFixture fixture(true);
        fixture.vpn->setKillSwitch(false);
        tavrine::test::waitFor(fixture.vpn->connect());
        QVERIFY2(fixture.vpn->state() == VPNState::connected, qPrintable(fixture.vpn->errorMessageText()));
        QSignalSpy lost(fixture.vpn.get(), &tavrine::VPNService::tunnelLost);
        tavrine::platform::killProcess(*fixture.usque->clientProcess());
        QTRY_COMPARE(lost.count(), 1);
        QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
        verifyTableRestored(network, routesBefore);
    }

    // Quitting while connected keeps the tunnel and its routes; the next start takes both over,
    // and its disconnect removes them.
    void aTunnelTakenOverKeepsItsRoutes()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        const auto routesBefore = NetworkLab::routeTable();
        useRoutableStandin(false);
        ControllerFixture fixture(true);
        tavrine::test::waitFor(fixture.vpn->connect());
        QVERIFY2(fixture.vpn->state() == VPNState::connected, qPrintable(fixture.vpn->errorMessageText()));
        const auto routed = NetworkLab::routeTable();
        fixture.quit();
        QCOMPARE(NetworkLab::routeTable(), routed);

        QVERIFY(fixture.start());
        QCOMPARE(fixture.vpn->state(), VPNState::connected);
        QCOMPARE(NetworkLab::routeTable(), routed);
        verifyTrafficInTunnel(network);

        tavrine::test::waitFor(fixture.vpn->disconnect());
        verifyTableRestored(network, routesBefore);
    }

    // Nothing can be routed into a device that is down, and the client's IPv6 is off: the
    // connect fails in words, the client is stopped, and nothing of the attempt stays.
    void aTunnelThatCannotBeRoutedIsNotConnected()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        const auto routesBefore = NetworkLab::routeTable();
        useRoutableStandin(false, false, false);
        ControllerFixture fixture(true);
        bool everConnected = false;
        QObject::connect(fixture.vpn.get(), &tavrine::VPNService::stateChanged, fixture.vpn.get(), [&] {
            everConnected = everConnected || fixture.vpn->state() == VPNState::connected;
        });
        tavrine::test::waitFor(fixture.vpn->connect());
        QVERIFY(!everConnected);
        QCOMPARE(fixture.vpn->state(), VPNState::error);
        QVERIFY2(fixture.vpn->errorMessageText().contains(
                     QStringLiteral("Traffic could not be routed through the tunnel: the tunnel carries neither IPv4 nor IPv6")),
                 qPrintable(fixture.vpn->errorMessageText()));
        QVERIFY(!fixture.usque->holdsClient());
        QTRY_COMPARE(NetworkLab::routeTable(), routesBefore);
    }

    // Another program (a second VPN) holds one half of an address space: ours cannot go in,
    // and the traffic would leave through its device. That is an error, never CONNECTED, and
    // its route is left alone.
    void aRouteClashIsNotConnected_data()
    {
        QTest::addColumn<QString>("foreignRoute");
        QTest::addRow("upper IPv4 half") << QStringLiteral("128.0.0.0/1");
        QTest::addRow("lower IPv4 half") << QStringLiteral("0.0.0.0/1");
        QTest::addRow("lower IPv6 half") << QStringLiteral("::/1");
    }

    void aRouteClashIsNotConnected()
    {
        QFETCH(QString, foreignRoute);
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        addForeignLink();
        QCOMPARE(ip(QStringLiteral("route add %1 dev %2").arg(foreignRoute, kForeignLink)), QString());
        const auto routesBefore = NetworkLab::routeTable();
        useRoutableStandin(false);
        ControllerFixture fixture(true);
        fixture.vpn->setKillSwitch(false);
        bool everConnected = false;
        QObject::connect(fixture.vpn.get(), &tavrine::VPNService::stateChanged, fixture.vpn.get(), [&] {
            everConnected = everConnected || fixture.vpn->state() == VPNState::connected;
        });
        tavrine::test::waitFor(fixture.vpn->connect());
        QVERIFY(!everConnected);
        QCOMPARE(fixture.vpn->state(), VPNState::error);
        QVERIFY2(fixture.vpn->errorMessageText().contains(
                     QStringLiteral("Another program holds the routes this tunnel needs: traffic to ")),
                 qPrintable(fixture.vpn->errorMessageText()));
        QVERIFY(fixture.vpn->errorMessageText().contains(kForeignLink));
        QVERIFY(!fixture.usque->holdsClient());
        QTRY_COMPARE(NetworkLab::routeTable(), routesBefore); // the foreign route stays, ours went
    }

    // An interface that appears while the client starts is not the tunnel: the client's own
    // device is routed and counted.
    void aForeignInterfaceDuringConnectIsNotTheTunnel()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        useRoutableStandin(false);
        auto usqueTiming = tavrine::test::quickUsqueTiming();
        usqueTiming.gracePeriod = kLongGrace;
        ControllerFixture fixture(true, tavrine::test::quickConnectionTiming(), usqueTiming);
        fixture.vpn->setKillSwitch(false);
        fixture.vpn->connectTunnel();
        QTRY_VERIFY(fixture.usque->holdsClient() && fixture.usque->isStarting());
        addForeignLink();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.vpn->state() == VPNState::connected || fixture.vpn->state() == VPNState::error,
                                 10000);
        QVERIFY2(fixture.vpn->state() == VPNState::connected, qPrintable(fixture.vpn->errorMessageText()));
        verifyTrafficInTunnel(network);
    }

    // Quit while the client is still starting: it runs on (so a slow start is not cut off), but
    // nothing routed it yet. The next start takes it over only once it is routed and checked.
    void aTunnelTakenOverMidConnectIsRoutedFirst()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        const auto routesBefore = NetworkLab::routeTable();
        useRoutableStandin(false);
        auto usqueTiming = tavrine::test::quickUsqueTiming();
        usqueTiming.gracePeriod = kLongGrace;
        ControllerFixture fixture(true, tavrine::test::quickConnectionTiming(), usqueTiming);
        fixture.vpn->setKillSwitch(false);
        fixture.vpn->connectTunnel();
        QTRY_VERIFY(fixture.usque->holdsClient() && fixture.usque->isStarting());
        QTRY_VERIFY(NetworkLab::interfaceStatistic(kTunnelNamePrefix + QLatin1Char('0'), QStringLiteral("tx_packets")) >= 0);
        QCOMPARE(tunnelDevice(), lab::kClientLink); // the device is there, nothing routed into it yet
        fixture.quit(); // its client stays
        QElapsedTimer sinceQuit;
        sinceQuit.start();
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), lab::kClientLink);

        QVERIFY(fixture.start());
        QVERIFY2(fixture.vpn->state() == VPNState::connected, qPrintable(fixture.vpn->errorMessageText()));
        verifyTrafficInTunnel(network);

        tavrine::test::waitFor(fixture.vpn->disconnect());
        verifyTableRestored(network, routesBefore);
        // The connect that the quit cut off is still waiting out its grace, and gives up when it
        // ends: the test ends after it, so that nothing of it is left behind.
        QTest::qWait(int(std::max<qint64>(0, kLongGraceMs - sinceQuit.elapsed())) + kGraceEndMarginMs);
    }
};

TAVRINE_TEST_MAIN(TestRoutedTunnel, QCoreApplication)
#include "tst_routed_tunnel.moc"
