// Traffic to the internet goes through the tunnel once it is routed there, and nothing of
// that routing outlives it: in a network made by the test, with the stand-in tunnel client
// making a real TUN device, probes to a host of the internet reach the tunnel and not the
// internet; the client's own peer stays reachable outside; a client that routes by itself
// gets nothing added; and afterwards the routing table is exactly what it was.

#include "network_lab.h"
#include "test_environment.h"
#include "test_settings.h"

#include "services/tunnel/tunnel_peer.h"
#include "services/tunnel/tunnel_routing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using tavrine::FamilyRouting;
using tavrine::TunnelRouter;
using tavrine::test::NetworkLab;
using tavrine::test::Probe;
namespace lab = tavrine::test::lab;

Q_DECLARE_METATYPE(FamilyRouting)

namespace {

constexpr int kClientTimeoutMs = 10000;
// The tunnel's own addresses: outside the lab's link (192.0.2.0/25) and its hosts.
const QString kTunnelV4 = QStringLiteral("192.0.2.200");
const QString kTunnelPeerV4 = QStringLiteral("192.0.2.201");
const QString kTunnelV6 = QStringLiteral("2001:db8:4::2");
// Packets a full set of probes to one host sends (sendProbes): UDP, ICMP, DNS over UDP, two TCP attempts.
constexpr int kProbePackets = 5;

QString standinPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/usque");
}

QProcessEnvironment standinEnvironment(const QStringList &switches)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const auto &name : environment.keys()) {
        if (name.startsWith(QLatin1String("USQUE_STANDIN_")))
            environment.remove(name);
    }
    environment.insert(QStringLiteral("USQUE_STANDIN_ENDPOINT_V4"), lab::kPeerV4.toString());
    environment.insert(QStringLiteral("USQUE_STANDIN_ENDPOINT_V6"), lab::kPeerV6.toString());
    environment.insert(QStringLiteral("USQUE_STANDIN_TUN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("USQUE_STANDIN_REQUIRE_TUN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("USQUE_STANDIN_TUN_NAME"), QStringLiteral("tvrnroute%d"));
    environment.insert(QStringLiteral("USQUE_STANDIN_TUN_ADDRESS"), kTunnelV4);
    environment.insert(QStringLiteral("USQUE_STANDIN_TUN_PEER"), kTunnelPeerV4);
    for (const auto &setting : switches)
        environment.insert(QStringLiteral("USQUE_STANDIN_") + setting.section(u'=', 0, 0), setting.section(u'=', 1));
    return environment;
}

// The stand-in client, registered and running in tunnel mode, with its TUN device's name.
struct TunnelClient
{
    explicit TunnelClient(const QStringList &switches)
    {
        configPath = folder.filePath(QStringLiteral("usque.json"));
        QProcess registration;
        registration.setProcessEnvironment(standinEnvironment(switches));
        registration.start(standinPath(), {QStringLiteral("register"), QStringLiteral("-c"), configPath, QStringLiteral("-a"),
                                           QStringLiteral("-n"), QStringLiteral("Tavrine"), QStringLiteral("-m"), QStringLiteral("PC")});
        if (!registration.waitForFinished(kClientTimeoutMs) || registration.exitCode() != 0) {
            error = QStringLiteral("register failed: ") + QString::fromUtf8(registration.readAllStandardError());
            return;
        }
        process.setProcessEnvironment(standinEnvironment(switches));
        process.start(standinPath(), {QStringLiteral("run"), QStringLiteral("-c"), configPath});
        const QDeadlineTimer deadline(kClientTimeoutMs);
        QByteArray output;
        while (!output.contains("ready\n") && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            output += process.readAllStandardOutput();
        }
        const auto line = output.left(output.indexOf('\n'));
        if (!line.startsWith("tun: ")) {
            error = QStringLiteral("no tunnel: ") + QString::fromUtf8(output + process.readAllStandardError());
            return;
        }
        tunnelInterface = QString::fromUtf8(line.mid(5));
    }

    ~TunnelClient() { stop(); }

    // As the driver stops it: the termination request, so it can undo what it did.
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(kClientTimeoutMs)) {
            process.kill();
            process.waitForFinished(kClientTimeoutMs);
        }
    }

    void kill()
    {
        process.kill();
        process.waitForFinished(kClientTimeoutMs);
    }

    QTemporaryDir folder;
    QString configPath;
    QProcess process;
    QString tunnelInterface;
    QString error;
};

int routesTo(const QString &destination)
{
    int count = 0;
    for (const auto &route : NetworkLab::routeTable()) {
        if (route.contains(QStringLiteral("\"dst\":\"%1\"").arg(destination)))
            ++count;
    }
    return count;
}

} // namespace

class TestTunnelRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TAVRINE_REQUIRE_NETWORK_LAB(); }

    void routesWhatTheClientLeftAndRemovesIt_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<FamilyRouting>("ipv6");
        QTest::addRow("IPv4 and IPv6 tunnel") << QStringList{QStringLiteral("TUN_ADDRESS6=") + kTunnelV6} << FamilyRouting::byApp;
        QTest::addRow("IPv4-only tunnel: IPv6 blocked") << QStringList{} << FamilyRouting::blocked;
    }

    void routesWhatTheClientLeftAndRemovesIt()
    {
        QFETCH(QStringList, switches);
        QFETCH(FamilyRouting, ipv6);
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        const auto routesBefore = NetworkLab::routeTable();
        TunnelClient client(switches);
        QVERIFY2(client.error.isEmpty(), qPrintable(client.error));
        // The client made its device and left routing to its caller.
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), lab::kClientLink);

        TunnelRouter router(tavrine::test::settings());
        const auto routing = router.routeThroughTunnel(client.tunnelInterface, tavrine::tunnelPeerAddressesInFile(client.configPath));
        QVERIFY2(routing.complete(), qPrintable(routing.error));
        QCOMPARE(routing.ipv4, FamilyRouting::byApp);
        QCOMPARE(routing.ipv6, ipv6);
        QCOMPARE(router.recorded().tunnelInterface, client.tunnelInterface);
        QCOMPARE(router.recorded().routes, routing.added);

        // Internet traffic goes into the tunnel (or, for a family it cannot carry, nowhere) ...
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), client.tunnelInterface);
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV6), ipv6 == FamilyRouting::byApp ? client.tunnelInterface : QString());
        const auto sentBefore = NetworkLab::interfaceStatistic(client.tunnelInterface, QStringLiteral("tx_packets"));
        NetworkLab::sendProbes(lab::kFarHostV4);
        NetworkLab::sendProbes(lab::kFarHostV6);
        const int probesIntoTunnel = ipv6 == FamilyRouting::byApp ? 2 * kProbePackets : kProbePackets;
        QTRY_VERIFY(NetworkLab::interfaceStatistic(client.tunnelInterface, QStringLiteral("tx_packets"))
                    >= sentBefore + probesIntoTunnel);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV4), 0);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV6), 0);
        // ... while the client's own traffic to its peer still leaves outside.
        QCOMPARE(NetworkLab::routeDevice(lab::kPeerV4), lab::kClientLink);
        QCOMPARE(NetworkLab::routeDevice(lab::kPeerV6), lab::kClientLink);
        NetworkLab::sendProbe(Probe::udp, lab::kPeerV4);
        NetworkLab::sendProbe(Probe::udp, lab::kPeerV6);
        QTRY_COMPARE(network.arrivals(Probe::udp, lab::kPeerV4), 1);
        QTRY_COMPARE(network.arrivals(Probe::udp, lab::kPeerV6), 1);

        // Disconnect: what was added goes, then the client; the table is as before.
        QCOMPARE(router.removeRecorded(), QString());
        QVERIFY(router.recorded().isEmpty());
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), lab::kClientLink);
        client.stop();
        QTRY_COMPARE(NetworkLab::routeTable(), routesBefore); // the device goes a moment after its process

        // And the internet is reached outside again.
        NetworkLab::sendProbes(lab::kFarHostV4);
        QTRY_COMPARE(network.arrivalsTo(lab::kFarHostV4), kProbePackets);
    }

    void addsNothingWhenTheClientRoutesItself()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        const auto routesBefore = NetworkLab::routeTable();
        TunnelClient client({QStringLiteral("TUN_ADDRESS6=") + kTunnelV6, QStringLiteral("SELF_ROUTE=1")});
        QVERIFY2(client.error.isEmpty(), qPrintable(client.error));
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), client.tunnelInterface);

        TunnelRouter router(tavrine::test::settings());
        const auto routing = router.routeThroughTunnel(client.tunnelInterface, tavrine::tunnelPeerAddressesInFile(client.configPath));
        QVERIFY2(routing.complete(), qPrintable(routing.error));
        QCOMPARE(routing.ipv4, FamilyRouting::byClient);
        QCOMPARE(routing.ipv6, FamilyRouting::byClient);
        QVERIFY(routing.added.isEmpty());
        QVERIFY(router.recorded().isEmpty());
        for (const auto &destination : {QStringLiteral("0.0.0.0/1"), QStringLiteral("128.0.0.0/1"),
                                        QStringLiteral("::/1"), QStringLiteral("8000::/1"),
                                        lab::kPeerV4.toString(), lab::kPeerV6.toString()})
            QCOMPARE(routesTo(destination), 1);

        NetworkLab::sendProbes(lab::kFarHostV4);
        NetworkLab::sendProbes(lab::kFarHostV6);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV4), 0);
        QCOMPARE(network.arrivalsTo(lab::kFarHostV6), 0);

        QCOMPARE(router.removeRecorded(), QString());
        client.stop();
        QCOMPARE(client.process.exitCode(), 0);
        QTRY_COMPARE(NetworkLab::routeTable(), routesBefore);
    }

    // A tunnel lost (or a window closed) before the routes were taken away: a later start
    // finds them in the record and removes exactly those.
    void aLaterStartRemovesWhatWasRecorded()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        const auto routesBefore = NetworkLab::routeTable();
        TunnelClient client({QStringLiteral("TUN_ADDRESS6=") + kTunnelV6});
        QVERIFY2(client.error.isEmpty(), qPrintable(client.error));
        {
            TunnelRouter router(tavrine::test::settings());
            QVERIFY(router.routeThroughTunnel(client.tunnelInterface, tavrine::tunnelPeerAddressesInFile(client.configPath))
                        .complete());
        }
        client.kill(); // the tunnel is lost; the routes into it went with its device
        QTRY_COMPARE(routesTo(QStringLiteral("0.0.0.0/1")), 0);
        QCOMPARE(routesTo(lab::kPeerV4.toString()), 1); // the peer's host route outlives it

        TunnelRouter laterRun(tavrine::test::settings());
        QCOMPARE(laterRun.recorded().routes.size(), 6);
        QCOMPARE(laterRun.removeRecorded(), QString());
        QVERIFY(laterRun.recorded().isEmpty());
        QTRY_COMPARE(NetworkLab::routeTable(), routesBefore);
    }

    // A tunnel that outlived the window is taken over with its routes: kept as they are, and
    // one that went missing meanwhile put back.
    void anAdoptedTunnelKeepsItsRoutes()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        TunnelClient client({QStringLiteral("TUN_ADDRESS6=") + kTunnelV6});
        QVERIFY2(client.error.isEmpty(), qPrintable(client.error));
        const auto peers = tavrine::tunnelPeerAddressesInFile(client.configPath);
        QVERIFY(TunnelRouter(tavrine::test::settings()).routeThroughTunnel(client.tunnelInterface, peers).complete());
        const auto routed = NetworkLab::routeTable();

        TunnelRouter nextRun(tavrine::test::settings());
        auto adopted = nextRun.adoptTunnel(client.tunnelInterface, peers);
        QVERIFY2(adopted.complete(), qPrintable(adopted.error));
        QCOMPARE(adopted.ipv4, FamilyRouting::byApp);
        QCOMPARE(adopted.ipv6, FamilyRouting::byApp);
        QCOMPARE(adopted.added, nextRun.recorded().routes);
        QCOMPARE(NetworkLab::routeTable(), routed);

        QCOMPARE(NetworkLab::runIp({QStringLiteral("route"), QStringLiteral("del"), QStringLiteral("128.0.0.0/1"),
                                    QStringLiteral("dev"), client.tunnelInterface}),
                 QString());
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), lab::kClientLink);
        adopted = TunnelRouter(tavrine::test::settings()).adoptTunnel(client.tunnelInterface, peers);
        QVERIFY2(adopted.complete(), qPrintable(adopted.error));
        QCOMPARE(NetworkLab::routeTable(), routed);
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), client.tunnelInterface);

        QCOMPARE(TunnelRouter(tavrine::test::settings()).removeRecorded(), QString());
    }

    // Removal takes our routes only: the same destination routed by someone else stays.
    void removalLeavesOtherRoutesAlone()
    {
        NetworkLab network;
        QVERIFY2(network.ready(), qPrintable(network.error()));
        TunnelClient client({});
        QVERIFY2(client.error.isEmpty(), qPrintable(client.error));
        // Someone else's host route for the peer, there before ours would be.
        const QString peerRoute = lab::kPeerV4.toString() + QStringLiteral("/32");
        QCOMPARE(NetworkLab::runIp({QStringLiteral("route"), QStringLiteral("add"), peerRoute, QStringLiteral("via"),
                                    lab::kGatewayV4.toString(), QStringLiteral("dev"), lab::kClientLink}),
                 QString());
        const auto routesBefore = NetworkLab::routeTable();

        TunnelRouter router(tavrine::test::settings());
        const auto routing = router.routeThroughTunnel(client.tunnelInterface, {lab::kPeerV4});
        QVERIFY2(routing.complete(), qPrintable(routing.error));
        QCOMPARE(routing.added.size(), 4); // two halves into the tunnel, two unreachable IPv6 halves
        QCOMPARE(routesTo(lab::kPeerV4.toString()), 1);
        QCOMPARE(router.removeRecorded(), QString());
        QCOMPARE(NetworkLab::routeTable(), routesBefore);
    }
};

TAVRINE_TEST_MAIN(TestTunnelRouting, QCoreApplication)
#include "tst_tunnel_routing.moc"
