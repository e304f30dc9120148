// The kill switch's block, put up and lifted through the platform layer inside a network of
// the test's own (tests/support/network_lab.h, with its link that stands in for the tunnel):
// while it is up, nothing leaves but loopback, traffic through the tunnel interface and the
// tunnel client's own packets to its peer — the same peer from any other process stays
// unreachable — and DNS to somebody else's resolver is dropped; from the tunnel's side nothing
// reaches a service that listens here; someone else's table is left
// exactly as it was; after the lift everything arrives again and our table and the client's
// cgroup are gone.

#include "network_lab.h"
#include "nft_tables.h"
#include "test_environment.h"
#include "wait_for.h"

#include "block_rules.h"
#include "client_cgroup.h"
#include "nft_session.h"
#include "platform/firewall.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using tavrine::test::BystanderTable;
using tavrine::test::NetworkLab;
using tavrine::test::Probe;
namespace lab = tavrine::test::lab;

namespace {

// Probes that get through arrive within milliseconds in a namespace; this is the patience for
// a loaded machine. A probe that is dropped is given this long to show up anyway.
constexpr int kArrivalWaitMs = 5000;
constexpr int kDroppedProbeSettleMs = 700;
// The stand-in client's datagrams to its peer come this often.
constexpr int kPeerTrafficIntervalMs = 50;
constexpr int kProcessWaitMs = 10000;

// One family's destinations in the lab.
struct Destinations
{
    QHostAddress site;      // an ordinary host out there
    QHostAddress resolver;  // somebody else's DNS server
    QHostAddress peer;      // the tunnel client's peer
    QHostAddress viaTunnel; // reached only through the tunnel link
};

Destinations destinations(bool ipv6)
{
    if (ipv6)
        return {lab::kFarHostV6, lab::kResolverV6, lab::kPeerV6, lab::kTunnelHostV6};
    return {lab::kFarHostV4, lab::kResolverV4, lab::kPeerV4, lab::kTunnelHostV4};
}

} // namespace

class TestBlockInNamespace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        TAVRINE_REQUIRE_NETWORK_LAB();
        QCOMPARE(tavrine::platform::firewallCapability().access, tavrine::platform::FirewallAccess::inProcess);
        QVERIFY(m_folder.isValid());
        m_lab = std::make_unique<NetworkLab>(NetworkLab::TunnelStandIn::with);
        QVERIFY2(m_lab->ready(), qPrintable(m_lab->error()));
        m_bystander = std::make_unique<BystanderTable>();
        QVERIFY(m_bystander->added());
        registerStandin();
    }

    void cleanupTestCase()
    {
        stopClients();
        if (!NetworkLab::unavailableReason())
            tavrine::test::waitFor(tavrine::platform::liftBlock());
        m_bystander.reset();
        m_lab.reset();
    }

    void withoutBlockEverythingArrives()
    {
        for (const bool ipv6 : {false, true}) {
            const auto to = destinations(ipv6);
            const int udp = m_lab->arrivals(Probe::udp, to.site);
            const int tcp = m_lab->arrivals(Probe::tcp, to.site);
            const int icmp = m_lab->arrivals(Probe::icmp, to.site);
            const int dns = m_lab->arrivals(Probe::dns, to.resolver);
            sendProbes(to);
            QTRY_VERIFY_WITH_TIMEOUT(m_lab->arrivals(Probe::udp, to.site) > udp
                                         && m_lab->arrivals(Probe::tcp, to.site) > tcp
                                         && m_lab->arrivals(Probe::icmp, to.site) > icmp
                                         && m_lab->arrivals(Probe::dns, to.resolver) > dns,
                                     kArrivalWaitMs);
        }
    }

    void blockLetsOnlyTunnelAndClientThrough()
    {
        const QStringList peers{lab::kPeerV4.toString(), lab::kPeerV6.toString()};
        const auto failure =
            tavrine::test::waitFor(tavrine::platform::putUpBlock({lab::kTunnelLink, peers, {}}));
        QCOMPARE(failure, QString());
        QCOMPARE(tavrine::test::waitFor(tavrine::platform::blockInPlace()), std::optional(true));

        for (const bool ipv6 : {false, true}) {
            const auto to = destinations(ipv6);
            const auto outside = m_lab->arrivalsTo(to.site) + m_lab->arrivalsTo(to.resolver);
            const int tunnelledUdp = m_lab->arrivals(Probe::udp, to.viaTunnel);
            const int tunnelledTcp = m_lab->arrivals(Probe::tcp, to.viaTunnel);
            sendProbes(to);
            // Through the tunnel interface traffic passes ...
            QTRY_VERIFY_WITH_TIMEOUT(m_lab->arrivals(Probe::udp, to.viaTunnel) > tunnelledUdp
                                         && m_lab->arrivals(Probe::tcp, to.viaTunnel) > tunnelledTcp,
                                     kArrivalWaitMs);
            // ... and nothing else does, DNS to another resolver included.
            QTest::qWait(kDroppedProbeSettleMs);
            QCOMPARE(m_lab->arrivalsTo(to.site) + m_lab->arrivalsTo(to.resolver), outside);
        }
    }

    // The tunnel's far side is the internet: what it starts is not let in, whatever listens here.
    void tunnelSideReachesNoLocalService()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(lab::kTunnelClientV4));
        QVERIFY(!m_lab->dialFromInternet(lab::kTunnelClientV4, listener.serverPort()));
        QVERIFY(!listener.hasPendingConnections());
    }

    void onlyTheClientReachesItsPeer_data()
    {
        QTest::addColumn<bool>("ipv6");
        QTest::addRow("IPv4") << false;
        QTest::addRow("IPv6") << true;
    }

    void onlyTheClientReachesItsPeer()
    {
        QFETCH(bool, ipv6);
        const auto peer = destinations(ipv6).peer;
        // The same program with the same destination, once outside the client's cgroup ...
        const auto before = m_lab->arrivals(Probe::udp, peer);
        startStandin(peer, false);
        QUdpSocket fromTheTest;
        fromTheTest.writeDatagram("from another process", peer, lab::kServicePort);
        QTest::qWait(kDroppedProbeSettleMs);
        QCOMPARE(m_lab->arrivals(Probe::udp, peer), before);
        // ... and once inside it, as the app starts the tunnel client: its packets arrive and
        // the peer's answers come back to it.
        startStandin(peer, true);
        QTRY_VERIFY_WITH_TIMEOUT(m_lab->arrivals(Probe::udp, peer) >= before + 3, kArrivalWaitMs);
        auto &client = *m_clients.back();
        QTRY_VERIFY2_WITH_TIMEOUT(client.peek(4096).contains("peer answered\n"),
                                  qPrintable(QString::fromUtf8(client.peek(4096))
                                             + tavrine::test::nftListing(QStringLiteral("inet tavrine"))),
                                  kArrivalWaitMs);
    }

    void someoneElsesTableIsLeftAlone()
    {
        QCOMPARE(m_bystander->listing(), m_bystander->original());
    }

    void liftRestoresEverything()
    {
        stopClients(); // the client's cgroup can go only when it is empty
        const auto failure = tavrine::test::waitFor(tavrine::platform::liftBlock());
        QCOMPARE(failure, QString());
        QCOMPARE(tavrine::test::waitFor(tavrine::platform::blockInPlace()), std::optional(false));
        QCOMPARE(m_bystander->listing(), m_bystander->original());
        const auto cgroup = tavrine::firewall::locateClientCgroup();
        QVERIFY(cgroup);
        QVERIFY(!QDir(QString::fromStdString(cgroup->directory)).exists());
        withoutBlockEverythingArrives();
        // Without the block the same listener is reached (the refusal above was the block's).
        QTcpServer listener;
        QVERIFY(listener.listen(lab::kTunnelClientV4));
        QVERIFY(m_lab->dialFromInternet(lab::kTunnelClientV4, listener.serverPort()));
        // Lifting again finds nothing to do.
        QCOMPARE(tavrine::test::waitFor(tavrine::platform::liftBlock()), QString());
    }

private:
    void stopClients()
    {
        for (const auto &client : m_clients) {
            client->kill();
            client->waitForFinished(kProcessWaitMs);
        }
        m_clients.clear();
    }

    // UDP, TCP and ICMP to the site, DNS to the resolver, UDP and TCP through the tunnel.
    static void sendProbes(const Destinations &to)
    {
        NetworkLab::sendProbes({{Probe::udp, to.site},
                                {Probe::udp, to.viaTunnel},
                                {Probe::dns, to.resolver},
                                {Probe::icmp, to.site},
                                {Probe::tcp, to.site},
                                {Probe::tcp, to.viaTunnel}});
    }

    void registerStandin()
    {
        QProcess registration;
        registration.setProcessEnvironment(standinEnvironment({}));
        registration.start(standinPath(), {QStringLiteral("register"), QStringLiteral("-c"), configPath(),
                                           QStringLiteral("-a"), QStringLiteral("-n"), QStringLiteral("Tavrine"),
                                           QStringLiteral("-m"), QStringLiteral("PC")});
        QVERIFY(registration.waitForFinished(kProcessWaitMs));
        QCOMPARE(registration.exitCode(), 0);
    }

    void startStandin(const QHostAddress &peer, bool confined)
    {
        auto client = std::make_unique<QProcess>();
        const auto endpoint = peer.protocol() == QAbstractSocket::IPv6Protocol
                                  ? QStringLiteral("[%1]:%2").arg(peer.toString()).arg(lab::kServicePort)
                                  : QStringLiteral("%1:%2").arg(peer.toString()).arg(lab::kServicePort);
        client->setProcessEnvironment(standinEnvironment(endpoint));
        auto confinement = std::make_unique<tavrine::platform::TunnelClientConfinement>();
        if (confined)
            confinement->prepare(*client);
        client->start(standinPath(), {QStringLiteral("run"), QStringLiteral("-c"), configPath()});
        QVERIFY(client->waitForStarted(kProcessWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(client->peek(4096).contains("ready\n"), kProcessWaitMs);
        if (confined) {
            const auto cgroup = tavrine::firewall::locateClientCgroup();
            QVERIFY(cgroup && tavrine::firewall::isInClientCgroup(*cgroup, pid_t(client->processId())));
        }
        m_clients.push_back(std::move(client));
    }

    QProcessEnvironment standinEnvironment(const QString &peerEndpoint) const
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const auto &key : environment.keys()) {
            if (key.startsWith(QLatin1String("USQUE_STANDIN_")))
                environment.remove(key);
        }
        environment.insert(QStringLiteral("USQUE_STANDIN_TUN"), QStringLiteral("0"));
        if (!peerEndpoint.isEmpty()) {
            environment.insert(QStringLiteral("USQUE_STANDIN_PEER_TRAFFIC"), peerEndpoint);
            environment.insert(QStringLiteral("USQUE_STANDIN_PEER_TRAFFIC_INTERVAL_MS"),
                               QString::number(kPeerTrafficIntervalMs));
        }
        return environment;
    }

    static QString standinPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/usque"); }
    QString configPath() const { return m_folder.filePath(QStringLiteral("usque.json")); }

    std::unique_ptr<NetworkLab> m_lab;
    std::unique_ptr<BystanderTable> m_bystander;
    QTemporaryDir m_folder;
    std::vector<std::unique_ptr<QProcess>> m_clients;
};

TAVRINE_TEST_MAIN(TestBlockInNamespace, QCoreApplication)
#include "tst_block_in_namespace.moc"
