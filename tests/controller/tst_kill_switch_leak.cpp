// The kill switch leaks nothing. In a network made by the test, the controller connects with
// the kill switch on and the stand-in tunnel client making a real TUN device and sending its
// own packets to its peer: while connected, and after the tunnel is lost and cannot be
// brought back, every probe that would leave outside the tunnel is dropped, IPv4 and IPv6,
// while the client's own traffic to its peer still arrives and traffic into the tunnel
// passes. A deliberate disconnect lets everything through again and leaves no rule of ours;
// someone else's table is left exactly as it was.

#include "network_lab.h"
#include "test_environment.h"

#include "controller_fixture.h"

#include "nft_session.h"
#include "platform/firewall.h"
#include "services/kill_switch_firewall.h"

#include <QCoreApplication>
#include <QtTest>

using namespace std::chrono_literals;
using tavrine::VPNState;
using tavrine::test::ControllerFixture;
using tavrine::test::NetworkLab;
using tavrine::test::Probe;
namespace lab = tavrine::test::lab;

namespace {

// Packets a full set of probes to one host sends (NetworkLab::sendProbes).
constexpr int kProbePackets = 5;
// The stand-in's datagrams to its peer come this often.
constexpr int kPeerTrafficIntervalMs = 50;
const QString kTunnelNamePrefix = QStringLiteral("tvrnks");

const QString kBystanderTable = QStringLiteral("table inet bystander {\n"
                                               "\tchain output {\n"
                                               "\t\ttype filter hook output priority 10; policy accept;\n"
                                               "\t\ttcp dport 9 accept\n"
                                               "\t}\n"
                                               "}\n");

QString listing(const char *table)
{
    return QString::fromStdString(tavrine::firewall::runNftScript(std::string("list table ") + table + "\n").output);
}

void useStandinWithPeerTraffic()
{
    qputenv("USQUE_STANDIN_TUN", "1");
    qputenv("USQUE_STANDIN_REQUIRE_TUN", "1");
    qputenv("USQUE_STANDIN_TUN_NAME", (kTunnelNamePrefix + QStringLiteral("%d")).toUtf8());
    qputenv("USQUE_STANDIN_TUN_ADDRESS", "192.0.2.200");
    qputenv("USQUE_STANDIN_TUN_PEER", "192.0.2.201");
    qputenv("USQUE_STANDIN_TUN_ADDRESS6", "2001:db8:4::2");
    qputenv("USQUE_STANDIN_ENDPOINT_V4", lab::kPeerV4.toString().toUtf8());
    qputenv("USQUE_STANDIN_ENDPOINT_V6", lab::kPeerV6.toString().toUtf8());
    qputenv("USQUE_STANDIN_PEER_TRAFFIC",
            QStringLiteral("%1:%2").arg(lab::kPeerV4.toString()).arg(lab::kServicePort).toUtf8());
    qputenv("USQUE_STANDIN_PEER_TRAFFIC_INTERVAL_MS", QByteArray::number(kPeerTrafficIntervalMs));
}

} // namespace

class TestKillSwitchLeak : public QObject
{
    Q_OBJECT

private:
    // Probes from this process that would leave outside the tunnel: to the link's own far end,
    // and to the client's peer (only the client itself may reach that).
    void verifyOutsideDropped(NetworkLab &network)
    {
        QVERIFY(network.resetArrivals());
        for (const auto &destination : {lab::kGatewayV4, lab::kGatewayV6})
            NetworkLab::sendProbes(destination);
        NetworkLab::sendProbe(Probe::tcp, lab::kPeerV4);
        NetworkLab::sendProbe(Probe::icmp, lab::kPeerV4);
        NetworkLab::sendProbe(Probe::tcp, lab::kPeerV6);
        NetworkLab::sendProbe(Probe::udp, lab::kPeerV6);
        // A TCP probe waits its full time when dropped: the others had as long to arrive.
        QCOMPARE(network.arrivalsTo(lab::kGatewayV4), 0);
        QCOMPARE(network.arrivalsTo(lab::kGatewayV6), 0);
        QCOMPARE(network.arrivals(Probe::tcp, lab::kPeerV4), 0);
        QCOMPARE(network.arrivals(Probe::icmp, lab::kPeerV4), 0);
        QCOMPARE(network.arrivalsTo(lab::kPeerV6), 0);
    }

    void verifyClientReachesPeer(NetworkLab &network)
    {
        const int before = network.arrivals(Probe::udp, lab::kPeerV4);
        QTRY_VERIFY(network.arrivals(Probe::udp, lab::kPeerV4) > before + 2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TAVRINE_REQUIRE_NETWORK_LAB();
        QCOMPARE(tavrine::platform::firewallCapability().access, tavrine::platform::FirewallAccess::inProcess);
    }

    void cleanupTestCase()
    {
        if (!NetworkLab::unavailableReason())
            tavrine::test::waitFor(tavrine::platform::liftBlock()); // also the client's cgroup
    }

    void blocksOutsideTheTunnelUntilDisconnect()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        QVERIFY(tavrine::firewall::runNftScript(kBystanderTable.toStdString()).ok);
        const auto bystander = listing("inet bystander");
        useStandinWithPeerTraffic();
        tavrine::KillSwitchFirewall firewall;
        ControllerFixture fixture(true, tavrine::test::quickVpnTiming(), tavrine::test::quickUsqueTiming(), &firewall);
        QVERIFY(fixture.vpn->killSwitch()); // on by default

        // Disconnected: the probes work.
        NetworkLab::sendProbes(lab::kFarHostV4);
        NetworkLab::sendProbes(lab::kGatewayV6);
        QTRY_COMPARE(network.arrivalsTo(lab::kFarHostV4), kProbePackets);
        QTRY_COMPARE(network.arrivalsTo(lab::kGatewayV6), kProbePackets);

        // Connected: the internet's traffic goes into the tunnel, nothing else leaves but the
        // client's own packets to its peer.
        tavrine::test::waitFor(fixture.vpn->connect());
        QVERIFY2(fixture.vpn->state() == VPNState::connected, qPrintable(fixture.vpn->errorMessageText()));
        QVERIFY(firewall.blocking());
        const auto tunnel = NetworkLab::routeDevice(lab::kFarHostV4);
        QVERIFY2(tunnel.startsWith(kTunnelNamePrefix), qPrintable(tunnel));
        verifyOutsideDropped(network);
        verifyClientReachesPeer(network);
        const auto intoTunnel = NetworkLab::interfaceStatistic(tunnel, QStringLiteral("tx_packets"));
        NetworkLab::sendProbes(lab::kFarHostV4);
        NetworkLab::sendProbes(lab::kFarHostV6);
        QTRY_VERIFY(NetworkLab::interfaceStatistic(tunnel, QStringLiteral("tx_packets")) >= intoTunnel + 2);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV4), 0);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV6), 0);

        // Lost, and no restart can bring it back: the routes are gone, the block holds.
        qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "0");
        QSignalSpy lost(fixture.vpn.get(), &tavrine::VPNService::tunnelLost);
        tavrine::platform::killProcess(*fixture.usque->clientProcess());
        QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), 10000);
        QCOMPARE(lost.last().first().value<tavrine::TunnelLoss>(), tavrine::TunnelLoss::blocked);
        QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
        QVERIFY(firewall.blocking());
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), lab::kClientLink);
        QVERIFY(network.resetArrivals());
        NetworkLab::sendProbes(lab::kFarHostV4);
        NetworkLab::sendProbes(lab::kFarHostV6);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV4), 0);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV6), 0);
        verifyOutsideDropped(network);
        qunsetenv("USQUE_STANDIN_EXIT_AFTER_MS");

        // A deliberate disconnect: everything passes again, and no rule of ours is left.
        tavrine::test::waitFor(fixture.vpn->disconnect());
        QVERIFY(!firewall.blocking());
        QVERIFY(!tavrine::firewall::ourTableExists());
        QVERIFY(network.resetArrivals());
        NetworkLab::sendProbes(lab::kFarHostV4);
        NetworkLab::sendProbes(lab::kGatewayV6);
        QTRY_COMPARE(network.arrivalsTo(lab::kFarHostV4), kProbePackets);
        QTRY_COMPARE(network.arrivalsTo(lab::kGatewayV6), kProbePackets);
        QCOMPARE(listing("inet bystander"), bystander);
    }
};

TAVRINE_TEST_MAIN(TestKillSwitchLeak, QCoreApplication)
#include "tst_kill_switch_leak.moc"
