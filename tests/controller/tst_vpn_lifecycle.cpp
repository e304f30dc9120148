// The tunnel's lifecycle under requests that cross each other, with the real driver and the
// stand-in client: one operation at a time, only our own client, a tunnel that outlives the
// application carried on by the next start.

#include "standin_environment.h"
#include "test_environment.h"

#include "controller_fixture.h"

#include "services/core/detached_task.h"
#include "services/logging/log_categories.h"
#include "services/account/session_flow.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QtTest>

using namespace std::chrono_literals;
using tavrine::VPNState;
using tavrine::test::ControllerFixture;

namespace {

// Long enough to act while a client is inside it.
constexpr auto kRaceGrace = 1000ms;
constexpr int kSettleTimeoutMs = 15000;

// Stretches the client's grace to one second, so that a polled check can still catch a connect
// inside it and send the crossing request before it ends.
tavrine::UsqueTiming raceTiming()
{
    return tavrine::UsqueTiming{kRaceGrace, 100ms, 20ms, 10s};
}

} // namespace

// The tests share one scratch directory, one invocation log and the process environment. Each
// builds its own fixture; init() clears the log before every data row, so the run counts below
// start at zero, and a switch set with qputenv reaches the clients started after it.
class TestVpnLifecycle : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_scratch;
    QString m_log;
    QString m_warpCalls;
    // Read when the object is constructed, before initTestCase() puts the scratch directory in
    // front of PATH.
    QByteArray m_originalPath = qgetenv("PATH");

    // Sets an operation going without waiting for it: the task runs up to its first suspension and
    // control comes back here. That is what lets a test send a second request while the first is
    // still under way; waitFor() would finish the first one beforehand.
    void start(QCoro::Task<> task)
    {
        tavrine::startDetached(std::move(task), tavrine::lcTunnel, QStringLiteral("test step"));
    }

    // Waits for isBusy() and not for a state, because a switch passes through disconnected between
    // its halves while the operation is still running.
    static void settle(ControllerFixture &fixture)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.vpn->isBusy(), kSettleTimeoutMs);
    }

    // The script appends one line per call, so newlines are calls. Since init() removes the file
    // and only a call creates it again, a file that cannot be opened counts as zero.
    int warpCliCalls() const
    {
        QFile calls(m_warpCalls);
        return calls.open(QIODevice::ReadOnly) ? int(calls.readAll().count('\n')) : 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A warp-cli that only notes that it was asked: our own tunnel never goes through it.
        m_warpCalls = m_scratch.filePath(QStringLiteral("warp-cli-calls"));
        const auto bin = m_scratch.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile script(QDir(bin).filePath(QStringLiteral("warp-cli")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(m_warpCalls) + "'\n");
        script.close();
        // A newly written file is not executable; without the owner's execute bit the PATH lookup
        // would pass over the script and the count would stay at zero whatever was called.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The scratch directory goes first so that this warp-cli wins over an installed one; the
        // rest of PATH stays for the other tools.
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_originalPath);
    }

    // Runs before every data row too, not just once per test function.
    void init()
    {
        m_log = m_scratch.filePath(QStringLiteral("invocations.jsonl"));
        QFile::remove(m_log);
        QFile::remove(m_warpCalls);
        tavrine::test::resetStandinSwitches(m_log);
        // With no configuration left from an earlier row, connect has to register first, which the
        // registration races depend on.
        QFile::remove(tavrine::UsqueService().configPath());
    }

    // Runs after a failed test as well. A failed check returns early, and a client can outlive the
    // application, so one left running would otherwise reach into the next row.
    void cleanup()
    {
        tavrine::test::killClients(m_log);
    }

    // The race string selects the branch in races(), and its ending "x registration" also turns on
    // extra checks there, so the two must be changed together. onNewLocation is separate from the
    // final state: a disconnect in the switch's pause ends disconnected, yet the new location
    // stays selected.
    void races_data()
    {
        QTest::addColumn<QString>("race");
        QTest::addColumn<VPNState>("finalState");
        QTest::addColumn<int>("clientsRunning");
        QTest::addColumn<bool>("onNewLocation");

        QTest::addRow("disconnect while connecting") << "connect x disconnect" << VPNState::disconnected << 0 << false;
        QTest::addRow("switch while connecting") << "switch x connecting" << VPNState::connected << 1 << true;
        QTest::addRow("switch while disconnecting") << "switch x disconnecting" << VPNState::connected << 1 << true;
        QTest::addRow("connect while disconnecting") << "connect x disconnecting" << VPNState::connected << 1 << false;
        QTest::addRow("disconnect in the switch's pause") << "disconnect x switch pause" << VPNState::disconnected << 0
                                                          << true;
        QTest::addRow("sign-out during first-use registration")
            << "sign-out x registration" << VPNState::disconnected << 0 << false;
        QTest::addRow("account lost during first-use registration")
            << "account lost x registration" << VPNState::disconnected << 0 << false;
        QTest::addRow("disconnect during the kill switch's restart")
            << "restart x disconnect" << VPNState::disconnected << 0 << false;
        QTest::addRow("double connect") << "double connect" << VPNState::connected << 1 << false;
    }

    void races()
    {
        QFETCH(QString, race);
        QFETCH(VPNState, finalState);
        QFETCH(int, clientsRunning);
        QFETCH(bool, onNewLocation);

        ControllerFixture fixture(true, tavrine::test::quickConnectionTiming(), raceTiming());
        auto &vpn = *fixture.vpn;
        // Needs a list of at least six servers. The location check at the end tells something only
        // while this is not the server a new fixture selects by itself.
        const auto newLocation = vpn.servers().at(5);

        if (race == QLatin1String("connect x disconnect")) {
            start(vpn.connect());
            QTRY_VERIFY(fixture.usque->holdsClient()); // inside the grace
            start(vpn.disconnect());
        } else if (race == QLatin1String("switch x connecting")) {
            start(vpn.connect());
            QTRY_VERIFY(fixture.usque->holdsClient());
            start(vpn.switchServer(newLocation));
        } else if (race == QLatin1String("switch x disconnecting")) {
            tavrine::test::waitFor(vpn.connect());
            start(vpn.disconnect());
            // Compared at once, with no event loop in between: the disconnect must already have
            // set its state, which proves that the next request really lands in the middle of it.
            QCOMPARE(vpn.state(), VPNState::disconnecting);
            start(vpn.switchServer(newLocation));
        } else if (race == QLatin1String("connect x disconnecting")) {
            tavrine::test::waitFor(vpn.connect());
            start(vpn.disconnect());
            QCOMPARE(vpn.state(), VPNState::disconnecting);
            start(vpn.connect());
        } else if (race == QLatin1String("disconnect x switch pause")) {
            tavrine::test::waitFor(vpn.connect());
            start(vpn.switchServer(newLocation));
            QTRY_COMPARE(vpn.state(), VPNState::disconnected); // the pause between the halves
            // Disconnected but still busy is what tells the pause from a finished disconnect;
            // without this check the row could pass without any crossing.
            QVERIFY(vpn.isBusy());
            start(vpn.disconnect());
        } else if (race.endsWith(QLatin1String("x registration"))) {
            qputenv("USQUE_STANDIN_REGISTER_DELAY_MS", "5000");
            start(vpn.connect());
            // A new QFileInfo on each poll reads the size afresh; a stored one would keep its
            // cached value.
            QTRY_VERIFY(QFileInfo(m_log).size() > 0); // the registration runs
            QCOMPARE(vpn.state(), VPNState::connecting);
            if (race.startsWith(QLatin1String("sign-out")))
                start(tavrine::session::disconnectThenSignOut(fixture.account.get(), fixture.vpn.get()));
            else
                start(fixture.account->logout()); // as a refused token does
        } else if (race == QLatin1String("restart x disconnect")) {
            tavrine::test::waitFor(vpn.connect());
            const auto first = tavrine::test::runningClientPids(m_log).constLast();
            QVERIFY(tavrine::platform::killProcess(tavrine::platform::processDetails(first)->identity));
            // The first connect is run 1, so a count of 2 means the restart has launched its
            // client. Waiting for this keeps the disconnect from arriving before the loss was even
            // noticed.
            QTRY_COMPARE(tavrine::test::clientRuns(m_log), 2); // the restart's client, inside its grace
            QCOMPARE(vpn.state(), VPNState::connecting);
            start(vpn.disconnect());
        } else if (race == QLatin1String("double connect")) {
            // No event loop runs between the two calls, so the second meets the first still in
            // progress; both together must leave one client.
            start(vpn.connect());
            start(vpn.connect());
        } else {
            QFAIL("unknown race");
        }

        settle(fixture);
        QCOMPARE(vpn.state(), finalState);
        QCOMPARE(vpn.errorMessageText(), QString());
        // Polled, because a killed process may take a moment to vanish from the list after the
        // operation itself has ended.
        QTRY_COMPARE(tavrine::test::liveClients(m_log).size(), clientsRunning);
        QCOMPARE(fixture.usque->isConnected(), clientsRunning > 0);
        if (onNewLocation)
            QCOMPARE(vpn.selectedServerId(), newLocation.id);
        QCOMPARE(warpCliCalls(), 0);
        if (race.endsWith(QLatin1String("x registration"))) {
            // The log is not empty here, as the registration was waited for above; clientRuns()
            // leaves that entry out.
            QCOMPARE(tavrine::test::clientRuns(m_log), 0); // the client was never started
            // Polled, because settle() waits for the tunnel's operation only, and the sign-out may
            // finish after it.
            QTRY_VERIFY(!fixture.account->isSignedIn());
        }
    }

    void foreignNamesakeIsNeverOurTunnel()
    {
        tavrine::test::ForeignClientNamesake foreign;
        QVERIFY(foreign.runs());
        {
            // The inner scope destroys the fixture at its end, so the last check sees whether the
            // namesake also survives the application's quit.
            ControllerFixture fixture(true);
            tavrine::test::waitFor(fixture.vpn->connect());
            QCOMPARE(fixture.vpn->state(), VPNState::connected);

            // Our client lost: the namesake does not hide the loss from the kill switch.
            const auto ours = tavrine::test::runningClientPids(m_log).constLast();
            tavrine::platform::killProcess(tavrine::platform::processDetails(ours)->identity);
            // The run count has to come first: right after the kill the state can still be
            // connected from before the loss, and checking it alone would pass without a restart.
            QTRY_COMPARE(tavrine::test::clientRuns(m_log), 2);
            QTRY_COMPARE(fixture.vpn->state(), VPNState::connected);

            tavrine::test::waitFor(fixture.vpn->disconnect());
            // Empty while the namesake still runs, so the list holds only clients that belong to
            // this test's log.
            QVERIFY(tavrine::test::liveClients(m_log).isEmpty());
            QVERIFY(foreign.runs());
        } // quit
        QVERIFY(foreign.runs());
    }

    void tunnelThatOutlivesTheApplicationIsCarriedOn()
    {
        ControllerFixture fixture(true);
        const auto location = fixture.vpn->servers().at(3);
        fixture.vpn->selectServer(location);
        tavrine::test::waitFor(fixture.vpn->connect());
        QTRY_VERIFY(fixture.vpn->stats().duration >= 300ms);
        // Kept from before the quit, so that the same process can be looked up while no
        // application runs and compared with the one the next start takes over.
        const auto client = fixture.usque->clientProcess();

        // Quit while connected: the tunnel stays up.
        fixture.quit();
        QVERIFY(tavrine::platform::isProcessAlive(*client));

        // The next start carries on with it, on its location.
        QVERIFY(fixture.start());
        QCOMPARE(fixture.vpn->state(), VPNState::connected);
        QCOMPARE(fixture.vpn->selectedServerId(), location.id);
        QCOMPARE(fixture.usque->clientProcess(), client);
        // Its duration counts from when the earlier run connected.
        QTRY_VERIFY(fixture.vpn->stats().duration >= 400ms);

        tavrine::test::waitFor(fixture.vpn->disconnect());
        QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
        QVERIFY(!tavrine::platform::isProcessAlive(*client));
        QVERIFY(tavrine::test::liveClients(m_log).isEmpty());
    }

    void adoptedTunnelIsWatchedByTheKillSwitch()
    {
        ControllerFixture fixture(true);
        tavrine::test::waitFor(fixture.vpn->connect());
        const auto client = fixture.usque->clientProcess();
        fixture.quit();
        QVERIFY(fixture.start());
        // Attached only after the second start, so the one loss counted below belongs to the
        // adopted tunnel.
        QSignalSpy lost(fixture.vpn.get(), &tavrine::VPNService::tunnelLost);
        tavrine::platform::killProcess(*client);
        QTRY_COMPARE(lost.count(), 1);
        QCOMPARE(lost.first().first().value<tavrine::TunnelLoss>(), tavrine::TunnelLoss::restarted);
        // Compared without polling: by the time the loss is told as restarted, the tunnel has to
        // be up again.
        QCOMPARE(fixture.vpn->state(), VPNState::connected);
        QCOMPARE(tavrine::test::liveClients(m_log).size(), 1);
    }

    void clientThatKeepsDyingIsNotRestartedForEver()
    {
        auto timing = tavrine::test::quickConnectionTiming();
        // The restarted clients live about one second, well under ten, so each of them counts as
        // short-lived and uses up the restart limit.
        timing.shortLivedTunnel = 10s;
        ControllerFixture fixture(true, timing);
        QSignalSpy lost(fixture.vpn.get(), &tavrine::VPNService::tunnelLost);
        tavrine::test::waitFor(fixture.vpn->connect());
        // Every client from now on comes up and dies soon after.
        qputenv("USQUE_STANDIN_DIE_AFTER_S", "1");
        tavrine::platform::killProcess(*fixture.usque->clientProcess());
        QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty() && lost.last().first().value<tavrine::TunnelLoss>()
                                                        == tavrine::TunnelLoss::unblocked,
                                 20000);
        // The first run was the connect's own and not a restart: with a limit of 3, for example,
        // the log would hold 4 runs and this gives 3.
        const auto restarts = tavrine::test::clientRuns(m_log) - 1;
        QCOMPARE(restarts, timing.shortLivedRestartLimit);
        QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
        // No firewall here: nothing claims a block.
        QCOMPARE(fixture.vpn->errorMessageText(), QStringLiteral("Connection lost. Traffic is not being blocked."));
        // It stays given up.
        QSignalSpy changes(fixture.vpn.get(), &tavrine::VPNService::stateChanged);
        // wait() returns false when the time passes without the signal, so this passes only if the
        // state holds still for 1.5 seconds.
        QVERIFY(!changes.wait(1500));
        QCOMPARE(tavrine::test::clientRuns(m_log), restarts + 1);
    }

    void lossOutcomesAreTold_data()
    {
        QTest::addColumn<bool>("killSwitch");
        QTest::addColumn<bool>("restartWorks");
        QTest::addColumn<tavrine::TunnelLoss>("outcome");
        QTest::addRow("restarted") << true << true << tavrine::TunnelLoss::restarted;
        // No firewall here, so no block stands when the restart fails (tst_kill_switch_leak has
        // the blocked case).
        QTest::addRow("could not restart") << true << false << tavrine::TunnelLoss::unblocked;
        // A restart would work in this row, so an attempted one would be told as restarted; the
        // outcome down shows that none was made.
        QTest::addRow("kill switch off") << false << true << tavrine::TunnelLoss::down;
    }

    void lossOutcomesAreTold()
    {
        QFETCH(bool, killSwitch);
        QFETCH(bool, restartWorks);
        QFETCH(tavrine::TunnelLoss, outcome);
        ControllerFixture fixture(true);
        fixture.vpn->setKillSwitch(killSwitch);
        tavrine::test::waitFor(fixture.vpn->connect());
        QSignalSpy lost(fixture.vpn.get(), &tavrine::VPNService::tunnelLost);
        // Switched on only after the connect has succeeded, since the first client would otherwise
        // exit at once too and there would be no tunnel to lose.
        if (!restartWorks)
            qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "0");
        tavrine::platform::killProcess(*fixture.usque->clientProcess());
        QTRY_COMPARE(lost.count(), 1);
        QCOMPARE(lost.first().first().value<tavrine::TunnelLoss>(), outcome);
        // The user's own disconnect is not a loss.
        tavrine::test::waitFor(fixture.vpn->disconnect());
        QCOMPARE(lost.count(), 1);
    }
};

TAVRINE_TEST_MAIN(TestVpnLifecycle, QCoreApplication)
#include "tst_vpn_lifecycle.moc"
