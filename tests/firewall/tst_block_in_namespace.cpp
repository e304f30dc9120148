// The kill switch's block, put up and lifted through the platform layer inside a network of
// the test's own (network_lab.h): while it is up, nothing leaves but loopback, traffic
// through the tunnel interface and the tunnel client's own packets to its peer — the same
// peer from any other process stays unreachable — and DNS to somebody else's resolver is
// dropped; someone else's table is left exactly as it was; after the lift everything arrives
// again and our table and the client's cgroup are gone.

#include "network_lab.h"
#include "test_environment.h"
#include "wait_for.h"

#include "block_rules.h"
#include "client_cgroup.h"
#include "nft_session.h"
#include "platform/firewall.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <netinet/icmp6.h>
#include <netinet/ip_icmp.h>

using tavrine::test::Arrivals;
using tavrine::test::NetworkLab;

namespace {

// Probes that get through arrive within milliseconds in a namespace; this is the patience for
// a loaded machine. A probe that is dropped is given this long to show up anyway.
constexpr int kArrivalWaitMs = 5000;
constexpr int kDroppedProbeSettleMs = 700;
// The stand-in client's datagrams to its peer come this often.
constexpr int kPeerTrafficIntervalMs = 50;
constexpr int kProcessWaitMs = 10000;

const QString kBystanderTable = QStringLiteral(
    "table inet bystander {\n"
    "\tchain output {\n"
    "\t\ttype filter hook output priority 10; policy accept;\n"
    "\t\ttcp dport 9 accept\n"
    "\t}\n"
    "}\n");

QString listing(const char *table)
{
    return QString::fromStdString(tavrine::firewall::runNftScript(std::string("list table ") + table + "\n").output);
}

quint16 checksum(const unsigned char *data, std::size_t size)
{
    quint32 sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// One echo request; the kernel fills in the ICMPv6 checksum itself.
void sendEcho(const QHostAddress &to)
{
    const bool ipv6 = to.protocol() == QAbstractSocket::IPv6Protocol;
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_RAW | SOCK_CLOEXEC, ipv6 ? IPPROTO_ICMPV6 : IPPROTO_ICMP);
    QVERIFY(fd >= 0);
    unsigned char packet[16] = {};
    packet[0] = ipv6 ? ICMP6_ECHO_REQUEST : ICMP_ECHO;
    if (!ipv6) {
        const auto sum = checksum(packet, sizeof packet);
        packet[2] = sum >> 8;
        packet[3] = sum & 0xff;
    }
    if (ipv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        const auto raw = to.toIPv6Address();
        std::memcpy(&address.sin6_addr, raw.c, 16);
        ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(to.toIPv4Address());
        ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    ::close(fd); // a dropped send fails with EPERM: that is the point
}

} // namespace

class TestBlockInNamespace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to make network namespaces and firewall rules; CI runs it as root");
        QVERIFY2(!tavrine::test::inInitialNetworkNamespace(),
                 "refusing to change a firewall in the machine's own network namespace");
        QCOMPARE(tavrine::platform::firewallCapability().access, tavrine::platform::FirewallAccess::inProcess);
        QVERIFY(m_folder.isValid());
        QCOMPARE(m_lab.setUp(), QString());
        QVERIFY(tavrine::firewall::runNftScript(kBystanderTable.toStdString()).ok);
        m_bystander = listing("inet bystander");
        QVERIFY(m_bystander.contains(QLatin1String("tcp dport 9 accept")));
        registerStandin();
    }

    void cleanupTestCase()
    {
        stopClients();
        if (::geteuid() == 0 && !tavrine::test::inInitialNetworkNamespace())
            tavrine::test::waitFor(tavrine::platform::liftBlock());
    }

    void withoutBlockEverythingArrives()
    {
        for (const bool ipv6 : {false, true}) {
            const auto to = NetworkLab::destinations(ipv6);
            const auto before = m_lab.arrivalsAt(to.site);
            const auto dnsBefore = m_lab.arrivalsAt(to.resolver).dns;
            sendProbes(to);
            QTRY_VERIFY_WITH_TIMEOUT(m_lab.arrivalsAt(to.site).udp > before.udp && m_lab.arrivalsAt(to.site).tcp > before.tcp
                                         && m_lab.arrivalsAt(to.site).icmp > before.icmp
                                         && m_lab.arrivalsAt(to.resolver).dns > dnsBefore,
                                     kArrivalWaitMs);
        }
    }

    void blockLetsOnlyTunnelAndClientThrough()
    {
        const QStringList peers{NetworkLab::destinations(false).peer.toString(),
                                NetworkLab::destinations(true).peer.toString()};
        const auto failure = tavrine::test::waitFor(
            tavrine::platform::putUpBlock({QString::fromLatin1(NetworkLab::kTunnelLink), peers, {}}));
        QCOMPARE(failure, QString());
        QCOMPARE(tavrine::test::waitFor(tavrine::platform::blockInPlace()), std::optional(true));

        for (const bool ipv6 : {false, true}) {
            const auto to = NetworkLab::destinations(ipv6);
            const auto outside = m_lab.arrivalsAt(to.site).total() + m_lab.arrivalsAt(to.resolver).total();
            const auto tunnelled = m_lab.arrivalsAt(to.viaTunnel);
            sendProbes(to);
            // Through the tunnel interface traffic passes ...
            QTRY_VERIFY_WITH_TIMEOUT(m_lab.arrivalsAt(to.viaTunnel).udp > tunnelled.udp
                                         && m_lab.arrivalsAt(to.viaTunnel).tcp > tunnelled.tcp,
                                     kArrivalWaitMs);
            // ... and nothing else does, DNS to another resolver included.
            QTest::qWait(kDroppedProbeSettleMs);
            QCOMPARE(m_lab.arrivalsAt(to.site).total() + m_lab.arrivalsAt(to.resolver).total(), outside);
        }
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
        const auto peer = NetworkLab::destinations(ipv6).peer;
        // The same program with the same destination, once outside the client's cgroup ...
        const auto before = m_lab.arrivalsAt(peer).peer;
        startStandin(peer, false);
        QUdpSocket fromTheTest;
        fromTheTest.writeDatagram("from another process", peer, NetworkLab::kPeerPort);
        QTest::qWait(kDroppedProbeSettleMs);
        QCOMPARE(m_lab.arrivalsAt(peer).peer, before);
        // ... and once inside it, as the app starts the tunnel client: its packets arrive and
        // the peer's answers come back to it.
        startStandin(peer, true);
        QTRY_VERIFY_WITH_TIMEOUT(m_lab.arrivalsAt(peer).peer >= before + 3, kArrivalWaitMs);
        auto &client = *m_clients.back();
        QTRY_VERIFY2_WITH_TIMEOUT(client.peek(4096).contains("peer answered\n"),
                                  qPrintable(QString::fromUtf8(client.peek(4096))
                                             + QString::fromStdString(tavrine::firewall::runNftScript(
                                                   "list table inet tavrine\n").output)),
                                  kArrivalWaitMs);
    }

    void someoneElsesTableIsLeftAlone()
    {
        QCOMPARE(listing("inet bystander"), m_bystander);
    }

    void liftRestoresEverything()
    {
        stopClients(); // the client's cgroup can go only when it is empty
        const auto failure = tavrine::test::waitFor(tavrine::platform::liftBlock());
        QCOMPARE(failure, QString());
        QCOMPARE(tavrine::test::waitFor(tavrine::platform::blockInPlace()), std::optional(false));
        QCOMPARE(listing("inet bystander"), m_bystander);
        const auto cgroup = tavrine::firewall::locateClientCgroup();
        QVERIFY(cgroup);
        QVERIFY(!QDir(QString::fromStdString(cgroup->directory)).exists());
        withoutBlockEverythingArrives();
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

    void sendProbes(const NetworkLab::Destinations &to)
    {
        QUdpSocket udp;
        udp.writeDatagram("probe", to.site, NetworkLab::kUdpPort);
        udp.writeDatagram("probe", to.viaTunnel, NetworkLab::kUdpPort);
        // A DNS query for "example.test", A record.
        udp.writeDatagram(QByteArray::fromHex("123401000001000000000000076578616d706c650474657374000001""0001"),
                          to.resolver, NetworkLab::kDnsPort);
        sendEcho(to.site);
        for (const auto &address : {to.site, to.viaTunnel}) {
            auto tcp = std::make_shared<QTcpSocket>();
            tcp->connectToHost(address, NetworkLab::kTcpPort);
            m_probeSockets.push_back(tcp);
        }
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
                                  ? QStringLiteral("[%1]:%2").arg(peer.toString()).arg(NetworkLab::kPeerPort)
                                  : QStringLiteral("%1:%2").arg(peer.toString()).arg(NetworkLab::kPeerPort);
        client->setProcessEnvironment(standinEnvironment(endpoint));
        auto confinement = std::make_unique<tavrine::platform::TunnelClientConfinement>();
        if (confined)
            confinement->prepare(*client);
        client->start(standinPath(), {QStringLiteral("run"), QStringLiteral("-c"), configPath()});
        QCOMPARE(tavrine::test::waitFor(confinement->admit(client->processId())), QString());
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

    NetworkLab m_lab;
    QTemporaryDir m_folder;
    QString m_bystander;
    std::vector<std::unique_ptr<QProcess>> m_clients;
    std::vector<std::shared_ptr<QTcpSocket>> m_probeSockets;
};

// The network namespace must be the test's own before any socket or thread exists.
Q_IMPORT_QML_PLUGIN(TavrinePlugin)
int main(int argc, char *argv[])
{
    QString namespaceError;
    if (::geteuid() == 0)
        namespaceError = tavrine::test::enterOwnNetworkNamespace();
    tavrine::test::isolateUserFolders();
    QCoreApplication app(argc, argv);
    if (!namespaceError.isEmpty())
        qFatal("%s", qPrintable(namespaceError));
    TestBlockInNamespace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_block_in_namespace.moc"
