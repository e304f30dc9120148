// The kill switch leaks nothing. In a network made by the test, the controller connects with
// the kill switch on and the stand-in tunnel client making a real TUN device and sending its
// own packets to its peer. In every state of the table below, probes from this process that
// would leave outside the tunnel (TCP, UDP, ICMP, and DNS to a resolver that is not the
// tunnel's, IPv4 and IPv6) either all arrive or none does; where the client runs, its own
// packets to its peer still arrive, and where the tunnel is up, traffic into it passes (but
// not DNS to another resolver):
//
//   kill switch off, disconnected                    all
//   connected                                        none
//   client killed, before the monitor looks          none
//   client killed, the monitor's restart under way   none
//   client killed, restarted                         none
//   client killed, the restart failed                none; a Disconnect from there lifts it
//   ... and a Connect from there fails too            none; likewise
//   a location switch whose new client fails         none; likewise
//   another program flushes the rule set             none: the block is back within a tick
//   deliberate disconnect                            all, and no rule of ours is left
//   the app killed (SIGKILL) while blocking          none, the rules still there
//
// The app that is killed is this test program run a second time as a small app (the real
// controller, driver and firewall, connecting at its start). After it died (or quit while its
// client was still starting), the next start finds the block: it keeps it with the tunnel it
// takes over once that is routed, keeps it while auto-connect brings the tunnel back (also
// when that fails), or lifts it and says so once.
//
// Names go into the tunnel whenever it is up, also with the kill switch off: the system's
// resolvers are the tunnel's, and a resolver on the local network is asked nothing.
// Someone else's table is left exactly as it was throughout.

#include "leak_checks.h"
#include "network_lab.h"
#include "nft_tables.h"
#include "standin_environment.h"
#include "test_environment.h"
#include "test_settings.h"

#include "controller_fixture.h"

#include "nft_session.h"
#include "platform/firewall.h"
#include "services/tunnel/kill_switch_firewall.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QUdpSocket>
#include <QtTest>

#include <csignal>
#include <cstdio>

using namespace std::chrono_literals;
using tavrine::VPNState;
using tavrine::test::ControllerFixture;
using tavrine::test::NetworkLab;
using tavrine::test::Probe;
namespace lab = tavrine::test::lab;

namespace {

// A monitor that does not look during the test: the moment between a loss and its notice.
constexpr auto kMonitorNotYet = 10min;
// A restart's client inside its grace period for this long: time to probe while it is on its way.
constexpr auto kLongGrace = 4s;
// The tunnel's loss, a restart and its failure, a connect of the second app: each well within this.
constexpr int kStateChangeMs = 15000;
constexpr int kProcessEndMs = 5000;
// A client that makes its device this long after it starts: taken over before it has one, well
// within the looks a start makes for a late device.
constexpr int kLateDeviceMs = 1500;
const QString kTunnelNamePrefix = QStringLiteral("tvrnks");
// The argument that makes this program the app that the test kills, and how it ends.
constexpr const char *kAppRole = "--be-the-app";
constexpr const char *kQuitWhileConnecting = "quit-while-connecting";
constexpr const char *kKillSwitchOff = "kill-switch-off";
// The local network's resolvers, as a home router or DHCP would name them.
const QString kBlockRestoredNotice =
    QStringLiteral("Another program removed the kill switch's block; it has been put back.");
// Ticks of the monitor watched for a notice said again.
constexpr int kTicksWatched = 3;
const QByteArray kLocalResolverFile = "nameserver 192.0.2.53\nnameserver 2001:db8:1::53\n";
const QStringList kTunnelResolvers{QStringLiteral("1.1.1.1"), QStringLiteral("2606:4700:4700::1111")};
constexpr auto kResolverFile = "/etc/resolv.conf"; // the namespace's own copy (own-network.sh)

QByteArray resolverFileText()
{
    QFile file(QString::fromLatin1(kResolverFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeResolverFile(const QByteArray &text)
{
    QFile file(QString::fromLatin1(kResolverFile));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QStringList resolverFileServers()
{
    QStringList servers;
    for (const auto &line : resolverFileText().split('\n')) {
        if (line.startsWith("nameserver "))
            servers.append(QString::fromLatin1(line.mid(11).trimmed()));
    }
    return servers;
}

// The app the test kills: the controller with its driver and the real firewall connects at
// once, says "connected" on standard output, and runs until it is killed. Told to quit while
// connecting, it says "connecting" once its client runs and ends there (the client stays).
int beTheApp(int argc, char *argv[])
{
    tavrine::test::isolateUserFolders(); // the test's own folders: the next start reads them
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Tavrine"));
    app.setApplicationName(QStringLiteral("Tavrine"));
    const auto options = app.arguments();
    const bool quitWhileConnecting = options.contains(QLatin1String(kQuitWhileConnecting));
    tavrine::KillSwitchFirewall firewall;
    auto usqueTiming = tavrine::test::quickUsqueTiming();
    if (quitWhileConnecting)
        usqueTiming.gracePeriod = kLongGrace;
    ControllerFixture fixture(true, tavrine::test::quickConnectionTiming(), usqueTiming, &firewall);
    if (options.contains(QLatin1String(kKillSwitchOff)))
        fixture.vpn->setKillSwitch(false);
    if (quitWhileConnecting) {
        fixture.vpn->connectTunnel();
        if (!QTest::qWaitFor([&] { return fixture.usque->holdsClient() && fixture.usque->isStarting(); }))
            return 1;
        std::printf("connecting\n");
        std::fflush(stdout);
        std::_Exit(0); // gone at once, as a quit is: its client is left running
    }
    tavrine::test::waitFor(fixture.vpn->connect());
    if (fixture.vpn->state() != VPNState::connected || !firewall.blocking()) {
        std::printf("failed: %s\n", qPrintable(fixture.vpn->errorMessageText()));
        return 1;
    }
    std::printf("connected\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

enum class Stage {
    disconnected,
    connected,
    killedBeforeCheck,
    restarting,
    restarted,
    restartFailed,
    retryFailed,
    switchFailed,
    blockFlushed,
    disconnectedAgain,
    appKilled,
};
Q_DECLARE_METATYPE(Stage)

class TestKillSwitchLeak : public QObject
{
    Q_OBJECT

private:
    // Starts this program as the app, connected with its block up (or, with the options, as
    // they say); null on failure.
    QProcess *startTheApp(const QStringList &options = {})
    {
        m_app = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVRINE_TEST_KEEP_FOLDERS"), QStringLiteral("1"));
        m_app->setProcessEnvironment(environment);
        m_app->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app->start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(kAppRole)} + options);
        const QByteArray expected =
            options.contains(QLatin1String(kQuitWhileConnecting)) ? "connecting" : "connected";
        if (!QTest::qWaitFor([this] { return m_app->canReadLine() || m_app->state() == QProcess::NotRunning; },
                             kStateChangeMs)
            || m_app->readLine().trimmed() != expected) {
            qWarning("the app did not connect: %s", m_app->readAll().constData());
            return nullptr;
        }
        return m_app.get();
    }

    void killTheApp()
    {
        ::kill(pid_t(m_app->processId()), SIGKILL);
        m_app->waitForFinished(kProcessEndMs);
    }

    // The client's next start ends at once, as one with a broken identity or no rights does.
    static void nextClientFails() { qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "0"); }

    void killClientOf(ControllerFixture &fixture)
    {
        const auto client = fixture.usque->clientProcess();
        QVERIFY(client);
        QVERIFY(tavrine::platform::killProcess(*client));
    }

private Q_SLOTS:
    void initTestCase()
    {
        TAVRINE_REQUIRE_NETWORK_LAB();
        QCOMPARE(tavrine::platform::firewallCapability().access, tavrine::platform::FirewallAccess::inProcess);
        m_network = std::make_unique<NetworkLab>();
        QVERIFY2(m_network->ready(), qPrintable(m_network->error()));
        m_checks = std::make_unique<tavrine::test::LeakChecks>(*m_network, kTunnelNamePrefix);
        m_bystander = std::make_unique<tavrine::test::BystanderTable>();
        QVERIFY(m_bystander->added());
    }

    void init()
    {
        tavrine::test::resetStandinSwitches(m_scratch.filePath(QStringLiteral("clients.jsonl")));
        tavrine::test::useStandinWithPeerTraffic(kTunnelNamePrefix);
        m_resolverFileBefore = resolverFileText();
    }

    void cleanup()
    {
        if (m_app) {
            m_app->kill();
            m_app->waitForFinished(kProcessEndMs);
            m_app.reset();
        }
        const auto log = qEnvironmentVariable("USQUE_STANDIN_LOG");
        tavrine::test::killClients(log);
        QTRY_VERIFY(tavrine::test::liveClients(log).isEmpty());
        // Also the client's cgroup, which goes only once it is empty.
        QCOMPARE(tavrine::test::waitFor(tavrine::platform::liftBlock()), QString());
        QCOMPARE(tavrine::test::waitFor(tavrine::platform::restoreDns(std::nullopt)), QString());
        QFile::remove(log);
        QVERIFY(writeResolverFile(m_resolverFileBefore));
    }

    void cleanupTestCase()
    {
        if (m_bystander)
            QCOMPARE(m_bystander->listing(), m_bystander->original());
        m_bystander.reset();
        m_network.reset();
    }

    void probesOutsideTheTunnel_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<bool>("outsideArrives");
        QTest::addColumn<bool>("clientRuns");
        QTest::addColumn<bool>("tunnelUp");

        QTest::addRow("kill switch off, disconnected") << Stage::disconnected << true << false << false;
        QTest::addRow("connected") << Stage::connected << false << true << true;
        QTest::addRow("client killed, before the monitor looks") << Stage::killedBeforeCheck << false << false << false;
        QTest::addRow("client killed, restart under way") << Stage::restarting << false << true << false;
        QTest::addRow("client killed, restarted") << Stage::restarted << false << true << true;
        QTest::addRow("client killed, restart failed") << Stage::restartFailed << false << false << false;
        QTest::addRow("client killed, restart failed, connect failed") << Stage::retryFailed << false << false << false;
        QTest::addRow("location switch failed") << Stage::switchFailed << false << false << false;
        QTest::addRow("rule set flushed by another program") << Stage::blockFlushed << false << true << true;
        QTest::addRow("deliberate disconnect") << Stage::disconnectedAgain << true << false << false;
        QTest::addRow("app killed while blocking") << Stage::appKilled << false << true << true;
    }

    void probesOutsideTheTunnel()
    {
        QFETCH(Stage, stage);
        QFETCH(bool, outsideArrives);
        QFETCH(bool, clientRuns);
        QFETCH(bool, tunnelUp);

        if (stage == Stage::appKilled) {
            QVERIFY(startTheApp());
            killTheApp();
            QCOMPARE(m_app->exitStatus(), QProcess::CrashExit);
            // Fail closed: the rules outlive the app, and its client still runs.
            QVERIFY(tavrine::firewall::ourTableExists());
            QCOMPARE(tavrine::test::liveClients(qEnvironmentVariable("USQUE_STANDIN_LOG")).size(), 1);
        }

        auto vpnTiming = tavrine::test::quickConnectionTiming();
        auto usqueTiming = tavrine::test::quickUsqueTiming();
        if (stage == Stage::killedBeforeCheck)
            vpnTiming.killSwitchInterval = kMonitorNotYet;
        if (stage == Stage::restarting)
            usqueTiming.gracePeriod = kLongGrace;
        tavrine::KillSwitchFirewall firewall;
        std::optional<ControllerFixture> fixture;
        if (stage != Stage::appKilled) {
            fixture.emplace(true, vpnTiming, usqueTiming, &firewall);
            auto &vpn = *fixture->vpn;
            if (stage == Stage::disconnected)
                vpn.setKillSwitch(false);
            else
                QVERIFY(vpn.killSwitch()); // on by default
        }

        if (stage != Stage::disconnected && stage != Stage::appKilled) {
            auto &vpn = *fixture->vpn;
            tavrine::test::waitFor(vpn.connect());
            QVERIFY2(vpn.state() == VPNState::connected, qPrintable(vpn.errorMessageText()));
            QVERIFY(firewall.blocking());
            QSignalSpy lost(&vpn, &tavrine::VPNService::tunnelLost);
            switch (stage) {
            case Stage::killedBeforeCheck: {
                // Its device and the routes into it went with it; the monitor has not noticed.
                killClientOf(*fixture);
                QTRY_COMPARE(NetworkLab::routeDevice(lab::kFarHostV4), lab::kClientLink);
                QCOMPARE(vpn.state(), VPNState::connected);
                break;
            }
            case Stage::restarting:
                killClientOf(*fixture);
                QTRY_VERIFY_WITH_TIMEOUT(vpn.state() == VPNState::connecting
                                             && tavrine::test::clientRuns(qEnvironmentVariable("USQUE_STANDIN_LOG")) == 2,
                                         kStateChangeMs);
                break;
            case Stage::restarted:
                killClientOf(*fixture);
                QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), kStateChangeMs);
                QCOMPARE(lost.last().first().value<tavrine::TunnelLoss>(), tavrine::TunnelLoss::restarted);
                QCOMPARE(vpn.state(), VPNState::connected);
                break;
            case Stage::restartFailed:
            case Stage::retryFailed:
                nextClientFails();
                killClientOf(*fixture);
                QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty(), kStateChangeMs);
                QCOMPARE(lost.last().first().value<tavrine::TunnelLoss>(), tavrine::TunnelLoss::blocked);
                QCOMPARE(vpn.state(), VPNState::disconnected);
                QCOMPARE(vpn.errorMessageText(), QStringLiteral("Connection lost. Kill switch active."));
                QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV4), lab::kClientLink);
                if (stage == Stage::retryFailed) {
                    // The user presses Connect, and it fails too: the block stays.
                    tavrine::test::waitFor(vpn.connect());
                    QCOMPARE(vpn.state(), VPNState::error);
                }
                break;
            case Stage::switchFailed: {
                // The old tunnel goes down, the new one never comes: the block stays.
                const auto &servers = vpn.servers();
                const auto other = std::find_if(servers.cbegin(), servers.cend(), [&vpn](const auto &server) {
                    return server.id != vpn.selectedServerId();
                });
                QVERIFY(other != servers.cend());
                nextClientFails();
                tavrine::test::waitFor(vpn.switchServer(*other));
                QCOMPARE(vpn.state(), VPNState::error);
                QCOMPARE(vpn.selectedServerId(), other->id);
                break;
            }
            case Stage::blockFlushed:
                // Another program empties the whole rule set (ours and the bystander's): the
                // monitor finds our table gone and puts it back at once, and says so once.
                QVERIFY(tavrine::firewall::runNftScript("flush ruleset\n").ok);
                QTRY_VERIFY_WITH_TIMEOUT(tavrine::firewall::ourTableExists(), kStateChangeMs);
                QTRY_COMPARE(fixture->notices.count(kBlockRestoredNotice), 1);
                m_bystander.reset(); // its table went with the rule set; made anew below
                m_bystander = std::make_unique<tavrine::test::BystanderTable>();
                QVERIFY(m_bystander->added());
                QCOMPARE(vpn.state(), VPNState::connected);
                break;
            case Stage::disconnectedAgain:
                tavrine::test::waitFor(vpn.disconnect());
                QCOMPARE(vpn.state(), VPNState::disconnected);
                break;
            case Stage::disconnected:
            case Stage::connected:
            case Stage::appKilled:
                break;
            }
            if (stage == Stage::blockFlushed) {
                // Once back, it stays: the next ticks find it whole and say nothing more.
                QTest::qWait(int(kTicksWatched * tavrine::test::quickConnectionTiming().killSwitchInterval.count()));
                QCOMPARE(fixture->notices.count(kBlockRestoredNotice), 1);
            }
        }

        const bool blocking = !outsideArrives;
        QCOMPARE(tavrine::firewall::ourTableExists(), blocking);
        if (stage != Stage::appKilled)
            QCOMPARE(firewall.blocking(), blocking);
        expectOutsideProbes(outsideArrives);
        if (clientRuns)
            expectClientReachesPeer();
        if (tunnelUp)
            expectTrafficIntoTunnel();
        if (stage == Stage::restarting) // the probes saw the restart, not what came after it
            QCOMPARE(fixture->vpn->state(), VPNState::connecting);
        if (stage == Stage::restartFailed || stage == Stage::retryFailed || stage == Stage::switchFailed) {
            // Disconnect from there lifts the block that outlived the tunnel.
            tavrine::test::waitFor(fixture->vpn->disconnect());
            QVERIFY(!firewall.blocking());
            QVERIFY(!tavrine::firewall::ourTableExists());
            expectOutsideProbes(true);
        }
        QCOMPARE(m_bystander->listing(), m_bystander->original());
    }

    // After the app died while blocking, the next start finds the block and keeps it while the
    // kill switch is on: with the tunnel client still running it takes the tunnel over (once
    // the tunnel is routed: also one whose app quit while it was still starting); without it,
    // the block holds until the tunnel is back, also when the next connect fails. With the
    // kill switch turned off meanwhile, it lifts the block and says so once.
    void nextStartFindsTheBlock_data()
    {
        QTest::addColumn<bool>("quitWhileConnecting");
        QTest::addColumn<bool>("clientSurvives");
        QTest::addColumn<bool>("killSwitch");
        QTest::addColumn<bool>("connectFails");
        QTest::addRow("client still runs: kept") << false << true << true << false;
        QTest::addRow("quit while connecting, client still runs: routed, kept") << true << true << true << false;
        QTest::addRow("client gone: kept until the tunnel is back") << false << false << true << false;
        QTest::addRow("client gone, the connect fails: kept") << false << false << true << true;
        QTest::addRow("client gone, kill switch off: lifted") << false << false << false << false;
    }

    void nextStartFindsTheBlock()
    {
        QFETCH(bool, quitWhileConnecting);
        QFETCH(bool, clientSurvives);
        QFETCH(bool, killSwitch);
        QFETCH(bool, connectFails);
        if (quitWhileConnecting) {
            QVERIFY(startTheApp({QString::fromLatin1(kQuitWhileConnecting)}));
            m_app->waitForFinished(kProcessEndMs);
        } else {
            QVERIFY(startTheApp());
            killTheApp();
        }
        if (!clientSurvives) {
            const auto log = qEnvironmentVariable("USQUE_STANDIN_LOG");
            tavrine::test::killClients(log);
            QTRY_VERIFY(tavrine::test::liveClients(log).isEmpty());
        }
        QVERIFY(tavrine::firewall::ourTableExists());

        tavrine::KillSwitchFirewall firewall;
        ControllerFixture fixture(true, tavrine::test::quickConnectionTiming(), tavrine::test::quickUsqueTiming(), &firewall);
        fixture.quit();
        if (!killSwitch)
            tavrine::test::settings()->setKillSwitch(false);
        QCOMPARE(fixture.start(), clientSurvives);
        if (clientSurvives) {
            // A client whose app quit while it was starting may not have its device yet: the
            // take-over is connecting until it has.
            if (quitWhileConnecting)
                QTRY_COMPARE(fixture.vpn->state(), VPNState::connected);
            else
                QCOMPARE(fixture.vpn->state(), VPNState::connected);
            QTRY_VERIFY(firewall.blocking() && firewall.blockedTunnel().has_value());
            expectOutsideProbes(false);
            expectClientReachesPeer();
            expectTrafficIntoTunnel();
            QCOMPARE(fixture.notices, QStringList());
        } else if (killSwitch) {
            // Nothing leaks while the tunnel is on its way back: the next connect (auto-connect's
            // after sign-in, or the user's) finds the block in place and keeps it, whether it
            // succeeds or fails.
            QTRY_VERIFY(firewall.blocking());
            QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
            expectOutsideProbes(false);
            QVERIFY(tavrine::firewall::ourTableExists());
            if (connectFails)
                nextClientFails();
            tavrine::test::waitFor(fixture.vpn->connect());
            QVERIFY(firewall.blocking());
            expectOutsideProbes(false);
            if (connectFails) {
                QCOMPARE(fixture.vpn->state(), VPNState::error);
                QVERIFY(tavrine::firewall::ourTableExists());
            } else {
                QVERIFY2(fixture.vpn->state() == VPNState::connected, qPrintable(fixture.vpn->errorMessageText()));
                expectClientReachesPeer();
                expectTrafficIntoTunnel();
                QCOMPARE(fixture.notices, QStringList());
            }
        } else {
            QTRY_VERIFY(!tavrine::firewall::ourTableExists());
            QVERIFY(!firewall.blocking());
            QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
            expectOutsideProbes(true);
            QCOMPARE(fixture.notices, QStringList{tavrine::KillSwitchFirewall::earlierBlockLiftedNotice()});
        }
        QCOMPARE(m_bystander->listing(), m_bystander->original());
    }

    // With the kill switch off nothing is blocked, but names still go into the tunnel while it
    // is up: the local network's resolver (here: the link's, as a home router's would be) would
    // otherwise be reached by its more specific route, outside the tunnel. The resolvers shown
    // are read back from the system; after the disconnect the resolver file is as it was.
    // A client taken over before it made its device (the earlier run quit at once) is
    // connecting until the device is there, not a client that routes itself.
    void namesGoIntoTheTunnelWithTheKillSwitchOff_data()
    {
        QTest::addColumn<bool>("takenOver");
        QTest::addColumn<int>("deviceDelayMs");
        QTest::addRow("connected") << false << 0;
        QTest::addRow("taken over after a quit while connecting") << true << 0;
        QTest::addRow("taken over before its client made its device") << true << kLateDeviceMs;
    }

    void namesGoIntoTheTunnelWithTheKillSwitchOff()
    {
        QFETCH(bool, takenOver);
        QFETCH(int, deviceDelayMs);
        QVERIFY(writeResolverFile(kLocalResolverFile));
        if (takenOver) {
            if (deviceDelayMs > 0)
                qputenv("USQUE_STANDIN_TUN_DELAY_MS", QByteArray::number(deviceDelayMs));
            const bool started =
                startTheApp({QString::fromLatin1(kQuitWhileConnecting), QString::fromLatin1(kKillSwitchOff)});
            qunsetenv("USQUE_STANDIN_TUN_DELAY_MS");
            QVERIFY(started);
            m_app->waitForFinished(kProcessEndMs);
        }
        tavrine::KillSwitchFirewall firewall;
        ControllerFixture fixture(true, tavrine::test::quickConnectionTiming(), tavrine::test::quickUsqueTiming(), &firewall);
        fixture.vpn->setKillSwitch(false);
        if (takenOver) {
            fixture.quit();
            QVERIFY(fixture.start());
            QTRY_VERIFY2_WITH_TIMEOUT(fixture.vpn->state() == VPNState::connected,
                                      qPrintable(fixture.vpn->errorMessageText()), kStateChangeMs);
        } else {
            tavrine::test::waitFor(fixture.vpn->connect());
        }
        QVERIFY2(fixture.vpn->state() == VPNState::connected, qPrintable(fixture.vpn->errorMessageText()));
        QVERIFY(!tavrine::firewall::ourTableExists());
        QTRY_COMPARE(resolverFileServers(), kTunnelResolvers);
        QTRY_COMPARE(fixture.vpn->dnsServers(), kTunnelResolvers);

        // What a program that asks the system's resolvers sends goes into the tunnel.
        const auto tunnel = NetworkLab::routeDevice(lab::kFarHostV4);
        QVERIFY2(tunnel.startsWith(kTunnelNamePrefix), qPrintable(tunnel));
        QCOMPARE(NetworkLab::routeDevice(lab::kFarHostV6), tunnel);
        QVERIFY(m_network->resetArrivals());
        const auto intoTunnel = NetworkLab::interfaceStatistic(tunnel, QStringLiteral("tx_packets"));
        QList<std::pair<Probe, QHostAddress>> queries;
        for (const auto &server : resolverFileServers())
            queries.append({Probe::dns, QHostAddress(server)});
        NetworkLab::sendProbes(queries);
        QTRY_VERIFY(NetworkLab::interfaceStatistic(tunnel, QStringLiteral("tx_packets")) >= intoTunnel + 2);
        QCOMPARE(m_network->arrivalsTo(lab::kResolverV4), 0);
        QCOMPARE(m_network->arrivalsTo(lab::kResolverV6), 0);

        tavrine::test::waitFor(fixture.vpn->disconnect());
        QCOMPARE(resolverFileText(), kLocalResolverFile);
        QTRY_COMPARE(fixture.vpn->dnsServers(), (QStringList{lab::kResolverV4.toString(), lab::kResolverV6.toString()}));
    }

private:
    void expectOutsideProbes(bool arrive) { m_checks->expectOutsideProbes(arrive); }
    void expectClientReachesPeer() { m_checks->expectClientReachesPeer(); }
    void expectTrafficIntoTunnel() { m_checks->expectTrafficIntoTunnel(); }

    std::unique_ptr<NetworkLab> m_network;
    std::unique_ptr<tavrine::test::LeakChecks> m_checks;
    QTemporaryDir m_scratch;
    std::unique_ptr<tavrine::test::BystanderTable> m_bystander;
    std::unique_ptr<QProcess> m_app;
    QByteArray m_resolverFileBefore;
};

Q_IMPORT_QML_PLUGIN(TavrinePlugin)
int main(int argc, char *argv[])
{
    TAVRINE_TEST_NETWORK_GUARD(argv[0]);
    if (argc > 1 && qstrcmp(argv[1], kAppRole) == 0)
        return beTheApp(argc, argv);
    tavrine::test::isolateUserFolders();
    QCoreApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Tavrine"));
    app.setApplicationName(QStringLiteral("Tavrine"));
    TestKillSwitchLeak test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kill_switch_leak.moc"
