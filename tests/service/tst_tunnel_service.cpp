// The system service as an ordinary user meets it (service_lab.h): the service runs as root on
// a private stand-in for the system bus, with polkit stood in; the app and the command line run
// as a user made for the test. In a network made by the test (network_lab.h):
//  - every call is authorised per action, and a refusal changes nothing; a caller the bus cannot
//    name a user for is refused;
//  - the user connects and disconnects from the command line with no window running, and with
//    one; killing the window changes nothing on the network, and a new window shows the tunnel
//    with its running duration;
//  - killed (SIGKILL) while connected, the service leaves the block standing (nothing leaks),
//    and its next start owns the tunnel and the block again; stopped and started while
//    disconnected, it starts disconnected with no block;
//  - after the machine went down with the block up (the rules gone with it), the next start
//    puts the block up again before anyone connects;
//  - the identity the app registered before the service is taken over from the user's folder,
//    only from a file of that user's;
//  - an account that is gone (signed out, a 401, removed) takes the tunnel down through the
//    service, block and all.

#include "json_test_server.h"
#include "leak_checks.h"
#include "network_lab.h"
#include "nft_tables.h"
#include "service_lab.h"
#include "standin_clients.h"
#include "standin_environment.h"
#include "test_environment.h"
#include "test_settings.h"
#include "wait_for.h"

#include "nft_session.h"
#include "platform/firewall.h"
#include "service/protocol/service_protocol.h"
#include "services/account/account_service.h"
#include "services/account/credential_store.h"
#include "services/api/api_service.h"
#include "services/connection/service_tunnel_control.h"
#include "services/connection/vpn_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <csignal>

using namespace tavrine::service_protocol;
using tavrine::test::CommandRun;
using tavrine::test::NetworkLab;
using tavrine::test::ServiceLab;

namespace {

const QString kTunnelNamePrefix = QStringLiteral("tvrnsv");
const QString kLocation = QStringLiteral("us-west");
const QStringList kEveryAction{QString::fromLatin1(kActionConnect), QString::fromLatin1(kActionDisconnect),
                               QString::fromLatin1(kActionKillSwitch), QString::fromLatin1(kActionLiftBlock)};
// A connect (the client's grace, the block, routing) and a process's end: each well within this.
constexpr int kStateChangeMs = 20000;
// The window's duration counts in whole seconds.
constexpr int kOneSecondMs = 1100;

QString text(const QVariant &value)
{
    return value.toString();
}

} // namespace

class TestTunnelService : public QObject
{
    Q_OBJECT

private:
    QString state() { return text(m_lab->property(QStringLiteral("State"))); }
    bool blocking() { return m_lab->property(QStringLiteral("Blocking")).toBool(); }

    // Connected for the user's location, with everything allowed.
    void connectAsRoot()
    {
        QVERIFY(m_lab->allowActions(kEveryAction));
        const auto reply = m_lab->call(QStringLiteral("Connect"), {kLocation});
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QCOMPARE(state(), QStringLiteral("connected"));
        QVERIFY(blocking());
    }

    void expectDisconnectedAndOpen()
    {
        QCOMPARE(state(), QStringLiteral("disconnected"));
        QVERIFY(!blocking());
        QVERIFY(!tavrine::firewall::ourTableExists());
        m_checks->expectOutsideProbes(true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TAVRINE_REQUIRE_SERVICE_LAB();
        TAVRINE_REQUIRE_NETWORK_LAB();
        m_network = std::make_unique<NetworkLab>();
        QVERIFY2(m_network->ready(), qPrintable(m_network->error()));
        m_checks = std::make_unique<tavrine::test::LeakChecks>(*m_network, kTunnelNamePrefix);
        m_lab = std::make_unique<ServiceLab>();
        QVERIFY2(m_lab->ready(), qPrintable(m_lab->error()));
        QVERIFY(m_lab->signInUser());
        tavrine::registerServiceProtocolTypes();
    }

    void init()
    {
        tavrine::test::resetStandinSwitches(m_scratch.filePath(QStringLiteral("clients.jsonl")));
        tavrine::test::useStandinWithPeerTraffic(kTunnelNamePrefix);
        QVERIFY2(m_lab->startService(), qPrintable(m_lab->error()));
    }

    void cleanup()
    {
        // Nothing of one row may reach the next: the tunnel down, the block lifted, the kill
        // switch on as it starts, the service stopped, no client left.
        if (m_lab->serviceRuns()) {
            m_lab->allowActions(kEveryAction);
            m_lab->call(QStringLiteral("Disconnect"));
            m_lab->call(QStringLiteral("SetKillSwitch"), {true});
            m_lab->stopService(SIGTERM);
        }
        const auto log = qEnvironmentVariable("USQUE_STANDIN_LOG");
        tavrine::test::killClients(log);
        QTRY_VERIFY(tavrine::test::liveClients(log).isEmpty());
        QCOMPARE(tavrine::test::waitFor(tavrine::platform::liftBlock()), QString());
        QFile::remove(log);
    }

    void cleanupTestCase()
    {
        m_lab.reset();
        m_checks.reset();
        m_network.reset();
    }

    // Each call asks polkit for its action (lifting a block is an action of its own), and a
    // refused call changes nothing.
    void callsAreAuthorisedPerAction_data()
    {
        QTest::addColumn<bool>("connectedFirst");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<bool>("carriedOut");

        const QString connect = QString::fromLatin1(kActionConnect);
        const QString disconnect = QString::fromLatin1(kActionDisconnect);
        const QString killSwitch = QString::fromLatin1(kActionKillSwitch);
        const QString liftBlock = QString::fromLatin1(kActionLiftBlock);
        const QVariantList location{kLocation};
        QTest::addRow("connect, allowed") << false << "Connect" << location << QStringList{connect} << true;
        QTest::addRow("connect, refused") << false << "Connect" << location << QStringList{disconnect, liftBlock} << false;
        QTest::addRow("switch, refused") << true << "Switch" << QVariantList{QStringLiteral("us-east")}
                                         << QStringList{disconnect, liftBlock} << false;
        QTest::addRow("disconnect while blocking, lift allowed") << true << "Disconnect" << QVariantList()
                                                                 << QStringList{liftBlock} << true;
        QTest::addRow("disconnect while blocking, only disconnect allowed")
            << true << "Disconnect" << QVariantList() << QStringList{disconnect} << false;
        QTest::addRow("kill switch off while blocking, lift allowed")
            << true << "SetKillSwitch" << QVariantList{false} << QStringList{liftBlock} << true;
        QTest::addRow("kill switch off while blocking, only the switch allowed")
            << true << "SetKillSwitch" << QVariantList{false} << QStringList{killSwitch} << false;
        QTest::addRow("kill switch on, allowed") << false << "SetKillSwitch" << QVariantList{true}
                                                 << QStringList{killSwitch} << true;
        QTest::addRow("kill switch on, refused") << false << "SetKillSwitch" << QVariantList{true}
                                                 << QStringList{connect} << false;
    }

    void callsAreAuthorisedPerAction()
    {
        QFETCH(bool, connectedFirst);
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(QStringList, allowed);
        QFETCH(bool, carriedOut);
        if (connectedFirst)
            connectAsRoot();
        const auto stateBefore = state();
        const bool blockingBefore = blocking();
        const auto runsBefore = tavrine::test::clientRuns(qEnvironmentVariable("USQUE_STANDIN_LOG"));

        QVERIFY(m_lab->allowActions(allowed));
        const auto reply = m_lab->call(method, arguments);
        if (!carriedOut) {
            QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
            QCOMPARE(reply.errorName(), QString::fromLatin1(kNotAuthorizedError));
            QCOMPARE(state(), stateBefore);
            QCOMPARE(blocking(), blockingBefore);
            QCOMPARE(tavrine::test::clientRuns(qEnvironmentVariable("USQUE_STANDIN_LOG")), runsBefore);
            return;
        }
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        if (method == QLatin1String("Connect"))
            QCOMPARE(state(), QStringLiteral("connected"));
        else if (method == QLatin1String("Disconnect"))
            expectDisconnectedAndOpen();
        else
            QCOMPARE(m_lab->property(QStringLiteral("KillSwitch")).toBool(), arguments.constFirst().toBool());
        if (method == QLatin1String("SetKillSwitch") && !arguments.constFirst().toBool())
            QTRY_VERIFY(!blocking() && !tavrine::firewall::ourTableExists());
    }

    // A caller the bus cannot name a user for (here: an anonymous one, over loopback TCP) is
    // nobody polkit could judge: refused, even where polkit would allow anyone, and even a read.
    void callerThatCannotBeIdentifiedIsRefused_data()
    {
        QTest::addColumn<QStringList>("call");
        QTest::addRow("connect") << QStringList{QStringLiteral("Connect"), QStringLiteral("string:") + kLocation};
        QTest::addRow("the client's log") << QStringList{QStringLiteral("ClientLog")};
    }

    void callerThatCannotBeIdentifiedIsRefused()
    {
        QFETCH(QStringList, call);
        QVERIFY(m_lab->allowActions(kEveryAction));
        QVERIFY(!m_lab->anonymousAddress().isEmpty());
        QProcess caller;
        caller.setProcessChannelMode(QProcess::MergedChannels);
        caller.start(QStringLiteral("/usr/bin/dbus-send"),
                     QStringList{QStringLiteral("--bus=") + m_lab->anonymousAddress(), QStringLiteral("--print-reply"),
                                 QStringLiteral("--dest=") + QString::fromLatin1(kBusName), QString::fromLatin1(kObjectPath),
                                 QString::fromLatin1(kInterface) + QLatin1Char('.') + call.constFirst()}
                         + call.mid(1));
        QVERIFY(caller.waitForFinished(kStateChangeMs));
        const auto answer = QString::fromLocal8Bit(caller.readAll());
        QVERIFY2(answer.contains(QString::fromLatin1(kNotAuthorizedError))
                     && answer.contains(QLatin1String("The caller could not be identified.")),
                 qPrintable(answer));
        QCOMPARE(state(), QStringLiteral("disconnected"));
        QCOMPARE(tavrine::test::clientRuns(qEnvironmentVariable("USQUE_STANDIN_LOG")), 0);
    }

    // The tunnel client's log is root's (it sits beside the identity's private key); the
    // ordinary user's bug report gets its newest part over the bus, secrets hidden.
    void clientLogReachesTheUserWithoutSecrets()
    {
        const QString key = QStringLiteral("q8Xb0mN2a9Yk3Vf7Tz1Lr4Hs6Wc5Pd0Ej8Gu2Io9KA=");
        const QDir state = QFileInfo(m_lab->serviceIdentityPath()).dir();
        QVERIFY(state.mkpath(QStringLiteral(".")));
        QFile log(state.filePath(QStringLiteral("usque.log")));
        QVERIFY(log.open(QIODevice::Append));
        log.write(QStringLiteral("tunnel up\nprivate_key=%1\n").arg(key).toUtf8());
        log.close();

        const auto read = m_lab->runAsUser(
            QStringLiteral("/usr/bin/dbus-send"),
            {QStringLiteral("--system"), QStringLiteral("--print-reply"),
             QStringLiteral("--dest=") + QString::fromLatin1(kBusName), QString::fromLatin1(kObjectPath),
             QString::fromLatin1(kInterface) + QStringLiteral(".ClientLog")});
        QVERIFY2(read.exitCode == 0, qPrintable(read.standardError));
        QVERIFY2(read.standardOutput.contains(QLatin1String("tunnel up")), qPrintable(read.standardOutput));
        QVERIFY2(!read.standardOutput.contains(key), qPrintable(read.standardOutput));
    }

    // The ordinary user's command line works with no window running; with the window it goes
    // through the window. Killing the window changes nothing on the network, and a new one
    // shows the tunnel with its running duration.
    void theUsersWindowAndCommandLine()
    {
        QVERIFY(m_lab->allowActions(kEveryAction));
        const auto status = [this] {
            const auto run = m_lab->commandLine({QStringLiteral("status"), QStringLiteral("--json")});
            return QJsonDocument::fromJson(run.standardOutput.toUtf8()).object();
        };
        auto connected = m_lab->commandLine({QStringLiteral("connect"), kLocation});
        QVERIFY2(connected.exitCode == 0, qPrintable(connected.standardError));
        QCOMPARE(state(), QStringLiteral("connected"));
        m_checks->expectOutsideProbes(false);
        m_checks->expectClientReachesPeer();
        m_checks->expectTrafficIntoTunnel();
        QCOMPARE(m_lab->commandLine({QStringLiteral("disconnect")}).exitCode, 0);
        expectDisconnectedAndOpen();

        // The window connects (its command line goes through it), and is killed.
        auto *window = m_lab->startApp();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(status().value(QStringLiteral("ok")).toBool(), kStateChangeMs);
        connected = m_lab->commandLine({QStringLiteral("connect"), kLocation});
        QVERIFY2(connected.exitCode == 0, qPrintable(connected.standardError));
        ::kill(pid_t(window->processId()), SIGKILL);
        QVERIFY(window->waitForFinished(kStateChangeMs));
        QCOMPARE(state(), QStringLiteral("connected"));
        QVERIFY(blocking());
        m_checks->expectOutsideProbes(false);
        m_checks->expectTrafficIntoTunnel();

        // A new window shows the tunnel as it is, with the time it has been up.
        {
            tavrine::ServiceTunnelControl tunnel(m_lab->bus());
            tavrine::VPNService vpn(&tunnel, tavrine::test::settings());
            QTRY_VERIFY(tunnel.reachable());
            QCOMPARE(vpn.state(), tavrine::VPNState::connected);
            QTRY_VERIFY_WITH_TIMEOUT(vpn.stats().duration >= std::chrono::seconds(1), 2 * kOneSecondMs);
        }
        QVERIFY(m_lab->startApp());
        QTRY_VERIFY_WITH_TIMEOUT(status().value(QStringLiteral("state")).toString() == QLatin1String("connected")
                                     && status()
                                                .value(QStringLiteral("stats"))
                                                .toObject()
                                                .value(QStringLiteral("durationSeconds"))
                                                .toInt()
                                            >= 1,
                                 kStateChangeMs);
        const auto disconnected = m_lab->commandLine({QStringLiteral("disconnect")});
        QVERIFY2(disconnected.exitCode == 0, qPrintable(disconnected.standardError));
        expectDisconnectedAndOpen();
    }

    // An identity the app registered before the service, in the user's data folder, is taken
    // over at the user's first connect; anything there that is not a file of that user holding
    // one is left alone, and the service registers anew.
    void identityFromBeforeTheServiceTakenOver_data()
    {
        QTest::addColumn<QString>("placed");
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("the user's own file") << QStringLiteral("own file") << true;
        QTest::newRow("a link to the user's file") << QStringLiteral("link") << false;
        QTest::newRow("a file of another user") << QStringLiteral("root's file") << false;
        QTest::newRow("a file without a key") << QStringLiteral("no key") << false;
    }

    void identityFromBeforeTheServiceTakenOver()
    {
        QFETCH(QString, placed);
        QFETCH(bool, takenOver);
        const QByteArray identity = R"({"private_key":"a2V5IGZyb20gYmVmb3JlIHRoZSBzZXJ2aWNl","endpoint_v4":"192.0.2.1"})";
        const auto folder = m_lab->userHome() + QStringLiteral("/.local/share/Tavrine");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(m_lab->giveToUser(folder));
        const auto userFile = folder + QStringLiteral("/usque.json");
        const auto write = [](const QString &path, const QByteArray &contents) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
        };
        if (placed == QLatin1String("link")) {
            QVERIFY(write(folder + QStringLiteral("/elsewhere.json"), identity));
            QVERIFY(m_lab->giveToUser(folder + QStringLiteral("/elsewhere.json")));
            QVERIFY(QFile::link(folder + QStringLiteral("/elsewhere.json"), userFile));
            QVERIFY(m_lab->giveToUser(userFile));
        } else {
            QVERIFY(write(userFile, placed == QLatin1String("no key") ? QByteArray(R"({"endpoint_v4":"192.0.2.1"})") : identity));
            if (placed != QLatin1String("root's file"))
                QVERIFY(m_lab->giveToUser(userFile));
        }
        QFile::remove(m_lab->serviceIdentityPath()); // a service that has none of its own yet

        QVERIFY(m_lab->allowActions(kEveryAction));
        const auto connected = m_lab->commandLine({QStringLiteral("connect"), kLocation});
        QVERIFY2(connected.exitCode == 0, qPrintable(connected.standardError));
        QFile kept(m_lab->serviceIdentityPath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll() == identity, takenOver);
        // The key is the service's alone: its folder is closed to everyone else, and a copy it
        // took over is its owner's only.
        const QFileInfo folderOfKept(QFileInfo(kept).absolutePath());
        QCOMPARE(folderOfKept.permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), QFileDevice::Permissions{});
        if (takenOver)
            QCOMPARE(kept.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
        QVERIFY(QDir(folder).removeRecursively());
    }

    // Killed while connected: the block stands (fail closed) and the client runs on; the next
    // start owns both again.
    // Sign-out, a 401 at any time and the account's removal all end in an account service that
    // holds no account: the app's session rule then takes the tunnel down through the service,
    // lifting the block (the user's active session may).
    void accountGoneEndsTheTunnelThroughTheService()
    {
        connectAsRoot();
        tavrine::test::JsonTestServer backend;
        tavrine::MemoryCredentialStore credentials;
        tavrine::ApiServiceOptions options;
        options.bases = {backend.base(), backend.base()};
        options.credentialStore = &credentials;
        tavrine::ApiService api(tavrine::test::settings(), options);
        tavrine::AccountService account(&api, tavrine::test::settings()); // nothing stored: it comes up signed out
        QSignalSpy restored(&account, &tavrine::AccountService::initialized);
        QVERIFY(account.isInitialized() || restored.wait(kStateChangeMs));

        tavrine::ServiceTunnelControl tunnel(m_lab->bus());
        QTRY_VERIFY(tunnel.reachable());
        tavrine::VPNService vpn(&tunnel, tavrine::test::settings());
        QCOMPARE(vpn.state(), tavrine::VPNState::connected);
        vpn.updateAccount(&account);
        QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("disconnected"), kStateChangeMs);
        expectDisconnectedAndOpen();
    }

    void serviceKilledWhileConnected()
    {
        connectAsRoot();
        m_lab->stopService(SIGKILL);
        QVERIFY(tavrine::firewall::ourTableExists());
        QCOMPARE(tavrine::test::liveClients(qEnvironmentVariable("USQUE_STANDIN_LOG")).size(), 1);
        m_checks->expectOutsideProbes(false);
        m_checks->expectClientReachesPeer();

        QVERIFY2(m_lab->startService(), qPrintable(m_lab->error()));
        QTRY_COMPARE(state(), QStringLiteral("connected"));
        QCOMPARE(text(m_lab->property(QStringLiteral("Location"))), kLocation);
        QTRY_VERIFY(blocking());
        m_checks->expectOutsideProbes(false);
        m_checks->expectTrafficIntoTunnel();
        QVERIFY(m_lab->call(QStringLiteral("Disconnect")).type() == QDBusMessage::ReplyMessage);
        expectDisconnectedAndOpen();
    }

    // Stopped and started while disconnected: nothing stands, nothing runs.
    void serviceRestartedWhileDisconnected()
    {
        m_lab->stopService(SIGTERM);
        QVERIFY2(m_lab->startService(), qPrintable(m_lab->error()));
        expectDisconnectedAndOpen();
        QCOMPARE(tavrine::test::clientRuns(qEnvironmentVariable("USQUE_STANDIN_LOG")), 0);
    }

    // The machine went down while the block stood: the rules went with it (as a reboot takes
    // them), and the next start puts the block up again before anyone connects.
    void blockStandsAgainAfterTheMachineWentDown()
    {
        connectAsRoot();
        m_lab->stopService(SIGKILL);
        const auto log = qEnvironmentVariable("USQUE_STANDIN_LOG");
        tavrine::test::killClients(log);
        QTRY_VERIFY(tavrine::test::liveClients(log).isEmpty());
        QVERIFY(tavrine::firewall::runNftScript("delete table inet tavrine\n").ok);

        QVERIFY2(m_lab->startService(), qPrintable(m_lab->error()));
        QTRY_VERIFY(blocking());
        QVERIFY(tavrine::firewall::ourTableExists());
        QCOMPARE(state(), QStringLiteral("disconnected"));
        m_checks->expectOutsideProbes(false);
        // Until someone connects, or deliberately disconnects.
        QVERIFY(m_lab->allowActions({QString::fromLatin1(kActionLiftBlock)}));
        QVERIFY(m_lab->call(QStringLiteral("Disconnect")).type() == QDBusMessage::ReplyMessage);
        expectDisconnectedAndOpen();
    }

private:
    std::unique_ptr<NetworkLab> m_network;
    std::unique_ptr<tavrine::test::LeakChecks> m_checks;
    std::unique_ptr<ServiceLab> m_lab;
    QTemporaryDir m_scratch;
};

TAVRINE_TEST_MAIN(TestTunnelService, QCoreApplication)
#include "tst_tunnel_service.moc"
