// The connection controller with the real driver and the stand-in tunnel client.

#include "standin_environment.h"
#include "test_environment.h"

#include "controller_fixture.h"

#include "services/locations/server_catalogue.h"
#include "services/tunnel/warp_status.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <optional>

using namespace std::chrono_literals;
using tavrine::VPNState;
using tavrine::test::ControllerFixture;
using tavrine::test::clientRuns;

namespace {

// Every state the controller passes through, in order.
struct StateRecorder
{
    // Seeds the list with the state at construction, so an expected list begins with the state
    // before the action. A recorder made while the tunnel is up, as in
    // selectServerKeepsTheTunnelSwitchServerReconnects, begins with connected, one made on a new
    // fixture with disconnected.
    explicit StateRecorder(tavrine::VPNService &vpn)
        : states{vpn.state()}
    {
        // The context member is the receiver, so the connection ends with the recorder and the
        // lambda cannot run on a dead one. The tests declare the recorder after the fixture, so it
        // also goes before the controller it refers to.
        QObject::connect(&vpn, &tavrine::VPNService::stateChanged, &context, [this, &vpn] {
            // stateChanged without a new state adds no entry, so the list holds transitions, not
            // emissions. last() is valid because the constructor put one entry in.
            if (states.last() != vpn.state()) {
                states.append(vpn.state());
                // As the tunnel came up, before any tick of the figures (a slow run, under the
                // sanitizers, may see a tick before the connect's caller resumes).
                if (vpn.state() == VPNState::connected && !statsWhenConnected)
                    statsWhenConnected = vpn.stats();
            }
        });
    }
    // A QObject can be neither copied nor moved, which keeps the recorder in place and the
    // captured this valid.
    QObject context;
    QList<VPNState> states;
    // Empty until the first connected state. A later connect seen by the same recorder does not
    // overwrite it.
    std::optional<tavrine::ConnectionStats> statsWhenConnected;
};

// Qt's default (coarse) timers may fire up to 5 % early.
constexpr qint64 kFullSecondMs = 950;

// The two entries differ on purpose: the first has an address, the second none, and their names
// run against the alphabet. catalogueFetchRules uses this to check the filled-in address and that
// the list is not sorted by name.
const QByteArray kTwoBackendServers = R"([
    {"id":"sbx-b","name":"Zeta Town","country":"Iceland","country_code":"IS","latitude":64,"longitude":-21.9,
     "ip_address":"10.0.0.7"},
    {"id":"sbx-a","name":"Alpha City","country":"Kenya","country_code":"KE","latitude":-1.29,"longitude":36.82}
])";

} // namespace

// The tests share just the scratch folder, the log path, the process environment and the stored
// settings. A ControllerFixture is built inside each test that needs the controller, after init()
// has cleared what the test before left.
class TestVpnService : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_scratch;
    QString m_log;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the run counts below are
    // absolute numbers for one row.
    void init()
    {
        m_log = m_scratch.filePath(QStringLiteral("invocations.jsonl"));
        // Fails harmlessly when there is no log yet, as before the first test.
        QFile::remove(m_log);
        // Variables set with qputenv outlive the test that set them. connectFailures and
        // killSwitchRestartFailureReportsTheLoss leave theirs in place and count on this reset.
        tavrine::test::resetStandinSwitches(m_log);
        // The "registration refused" row needs a connect that really registers, so no client
        // configuration may be left over from an earlier test.
        QFile::remove(tavrine::UsqueService().configPath());
    }

    void connectWithoutAccountStartsNothing()
    {
        ControllerFixture fixture(false);
        QVERIFY(!fixture.vpn->isSignedIn());
        // The refusal does not come out of the awaited task; it shows in the state and the
        // message, which are read once the task has finished.
        tavrine::test::waitFor(fixture.vpn->connect());
        QCOMPARE(fixture.vpn->state(), VPNState::error);
        QCOMPARE(fixture.vpn->errorMessageText(), QStringLiteral("Create an account to connect."));
        // A count of zero shows that the account is checked before the client is started.
        QCOMPARE(clientRuns(m_log), 0);
        // Leaving the error state runs nothing either.
        tavrine::test::waitFor(fixture.vpn->disconnect());
        QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
        QCOMPARE(fixture.vpn->errorMessage(), std::nullopt);
    }

    void connectAndDisconnect()
    {
        ControllerFixture fixture(true);
        // Made before connect(), as the figures it keeps have to be taken inside the state change
        // itself.
        StateRecorder recorder(*fixture.vpn);
        tavrine::test::waitFor(fixture.vpn->connect());
        QCOMPARE(fixture.vpn->state(), VPNState::connected);
        // A fresh count: nothing sent or received, and less than the first tick of time.
        QVERIFY(recorder.statsWhenConnected);
        QCOMPARE(recorder.statsWhenConnected->bytesSent, std::int64_t{0});
        QCOMPARE(recorder.statsWhenConnected->bytesReceived, std::int64_t{0});
        QVERIFY(recorder.statsWhenConnected->duration < 1s);
        QCOMPARE(clientRuns(m_log), 1);
        // The one-second tick moves the duration.
        QTRY_VERIFY(fixture.vpn->stats().duration >= 200ms);
        tavrine::test::waitFor(fixture.vpn->disconnect());
        QCOMPARE(recorder.states, (QList<VPNState>{VPNState::disconnected, VPNState::connecting, VPNState::connected,
                                                   VPNState::disconnecting, VPNState::disconnected}));
        QCOMPARE(fixture.vpn->stats(), tavrine::ConnectionStats::zero);
        // The state alone would not show a client process still held by the driver.
        QVERIFY(!fixture.usque->holdsClient());
    }

    // Runs the statistics period at its full length.
    void statisticsTickOncePerSecond()
    {
        // The default timing replaces the fixture's shortened one, so the period under test is the
        // real one.
        ControllerFixture fixture(true, tavrine::ConnectionTiming{});
        tavrine::test::waitFor(fixture.vpn->connect());
        QSignalSpy changes(fixture.vpn.get(), &tavrine::VPNService::statsChanged);
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.vpn->stats().duration >= 1s, 3000);
        // The lower bound catches a duration that runs ahead of the clock: reaching 1 s after 960
        // ms passes, after 900 ms fails.
        QVERIFY(clock.elapsed() >= kFullSecondMs);
        QVERIFY(!changes.isEmpty());
        // No tunnel interface without a TUN: the counters stay at zero, never invented.
        QCOMPARE(fixture.vpn->stats().bytesSent, 0);
        QCOMPARE(fixture.vpn->stats().bytesReceived, 0);
        tavrine::test::waitFor(fixture.vpn->disconnect());
    }

    void connectFailures_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("message");
        QTest::addRow("registration refused") << QByteArray("USQUE_STANDIN_FAIL_REGISTER") << QByteArray("denied")
                                              << QStringLiteral("Exception: WARP MASQUE registration failed: denied");
        QTest::addRow("early exit") << QByteArray("USQUE_STANDIN_EXIT_AFTER_MS") << QByteArray("0")
                                    << QStringLiteral("Exception: usque exited early (code 1)");
        QTest::addRow("administrator rights")
            << QByteArray("USQUE_STANDIN_EXIT_STDERR") << QByteArray("needs root/administrator")
            << QStringLiteral("Exception: MASQUE TUN requires administrator. Run Tavrine as admin.");
    }

    void connectFailures()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(QString, message);
        // Set before the fixture exists, so a client started from here on inherits it.
        qputenv(variable.constData(), value);
        // The error text goes with an early exit. This row then differs from "early exit" just by
        // what the client wrote, and that text turns "usque exited early (code 1)" into the
        // administrator message.
        if (variable == "USQUE_STANDIN_EXIT_STDERR")
            qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "0");
        ControllerFixture fixture(true);
        tavrine::test::waitFor(fixture.vpn->connect());
        QCOMPARE(fixture.vpn->state(), VPNState::error);
        QCOMPARE(fixture.vpn->errorMessageText(), message);
        // A failed connect starts no timer and no monitor.
        QSignalSpy states(fixture.vpn.get(), &tavrine::VPNService::stateChanged);
        QSignalSpy ticks(fixture.vpn.get(), &tavrine::VPNService::statsChanged);
        // wait() returns false when nothing arrived in 400 ms. It also turns the event loop, so a
        // timer left running could fire, and the check of the states below covers the same span.
        QVERIFY(!ticks.wait(400));
        QVERIFY(states.isEmpty());
    }

    void missingClientIsReported()
    {
        ControllerFixture fixture(true);
        QTemporaryDir emptyFolder;
        // The folder is swapped between quit() and start(), so the services that come up
        // afterwards work with the empty one.
        fixture.quit();
        fixture.applicationFolder = emptyFolder.path();
        fixture.start(false);
        const auto path = qgetenv("PATH");
        // A client installed on this machine must not be found through the search path in place of
        // the missing one.
        qputenv("PATH", "/nonexistent");
        tavrine::test::waitFor(fixture.vpn->connect());
        // Restored before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave the later tests without a usable PATH.
        qputenv("PATH", path);
        QCOMPARE(fixture.vpn->errorMessageText(),
                 QStringLiteral("Exception: usque.exe not found next to tavrine.exe \u2014 reinstall from the release zip"));
    }

    void connectWhileConnectingDoesNothing()
    {
        ControllerFixture fixture(true);
        // The coroutine runs up to its first suspension inside this call, so the state is already
        // connecting on the next line with no event loop turned. Waiting here instead would leave
        // nothing to overlap with.
        QCoro::connect(fixture.vpn->connect(), fixture.vpn.get(), [] {});
        QCOMPARE(fixture.vpn->state(), VPNState::connecting);
        // Starts nothing of its own, and returns once the first has settled.
        tavrine::test::waitFor(fixture.vpn->connect());
        QCOMPARE(fixture.vpn->state(), VPNState::connected);
        // One run shows that the second call joined the first and did not start a client of its
        // own.
        QCOMPARE(clientRuns(m_log), 1);
        tavrine::test::waitFor(fixture.vpn->disconnect());
    }

    void signOutWhileConnectedDisconnectsAndRearmsAutoConnect()
    {
        ControllerFixture fixture(true);
        fixture.vpn->setAutoConnect(true);
        tavrine::test::waitFor(fixture.vpn->connect());
        tavrine::test::waitFor(fixture.account->logout());
        // The controller follows the logout on its own, possibly after the logout task has
        // finished, hence the retry.
        QTRY_COMPARE(fixture.vpn->state(), VPNState::disconnected);
        QVERIFY(!fixture.usque->holdsClient());
        // Signed in again: auto-connect fires once more.
        tavrine::Preferences().setText(QStringLiteral("user_account"), QString::fromUtf8(tavrine::test::kStoredAccount));
        // Built after the account text is stored, so that it finds the account while it
        // initialises.
        auto again = std::make_unique<tavrine::AccountService>(fixture.api.get(), tavrine::test::settings());
        QSignalSpy ready(again.get(), &tavrine::AccountService::initialized);
        // The service may be ready before the spy is attached, and the signal would then be
        // missed, so the flag is asked first.
        QVERIFY(again->isInitialized() || ready.wait(5000));
        fixture.vpn->updateAccount(again.get());
        // Nothing here calls connect(), so the connected state can come from auto-connect alone.
        QTRY_COMPARE(fixture.vpn->state(), VPNState::connected);
        tavrine::test::waitFor(fixture.vpn->disconnect());
    }

    // Runs the auto-connect delay at its full length.
    void autoConnectOncePerSignedInPeriod()
    {
        auto session = tavrine::test::quickSessionTiming();
        // The other session timings stay short; the delay alone is at full length because it is
        // what the clock measures.
        session.autoConnectDelay = 1000ms;
        ControllerFixture fixture(true, tavrine::test::quickConnectionTiming(), tavrine::test::quickUsqueTiming(), nullptr,
                                  session);
        fixture.vpn->setAutoConnect(true);
        QElapsedTimer clock;
        // Started before the account is handed over, so the measured time cannot come out shorter
        // than the delay itself.
        clock.start();
        fixture.vpn->updateAccount(fixture.account.get());
        QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
        QTRY_COMPARE_WITH_TIMEOUT(fixture.vpn->state(), VPNState::connecting, 3000);
        QVERIFY(clock.elapsed() >= kFullSecondMs);
        QTRY_COMPARE(fixture.vpn->state(), VPNState::connected);
        // A manual disconnect is not undone by later account notifications.
        tavrine::test::waitFor(fixture.vpn->disconnect());
        fixture.vpn->updateAccount(fixture.account.get());
        QSignalSpy changes(fixture.vpn.get(), &tavrine::VPNService::stateChanged);
        // 1500 ms is longer than the 1000 ms delay, so an auto-connect armed a second time would
        // have fired within the wait.
        QVERIFY(!changes.wait(1500));
        QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
        QCOMPARE(clientRuns(m_log), 1);
    }

    // Signed in, but with auto-connect left at its default, which settingsPersist checks to be
    // off.
    void autoConnectOffDoesNothing()
    {
        ControllerFixture fixture(true);
        fixture.vpn->updateAccount(fixture.account.get());
        QSignalSpy changes(fixture.vpn.get(), &tavrine::VPNService::stateChanged);
        QVERIFY(!changes.wait(500));
        QCOMPARE(fixture.vpn->state(), VPNState::disconnected);
    }

    // Runs the kill switch period at its full length.
    void killSwitchRestartsALostTunnel()
    {
        tavrine::ConnectionTiming timing = tavrine::test::quickConnectionTiming();
        timing.killSwitchInterval = 5000ms;
        ControllerFixture fixture(true, timing);
        StateRecorder recorder(*fixture.vpn);
        tavrine::test::waitFor(fixture.vpn->connect());
        // Lets the first count pass 300 ms. The check for less than 300 ms after the restart can
        // then tell a fresh count from one that went on.
        QTRY_VERIFY(fixture.vpn->stats().duration >= 300ms);
        const auto firstPid = tavrine::test::runningClientPids(m_log).constLast();
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(firstPid), SIGKILL);
        // The loss shows at the monitor's next check, so the state may stay connected for up to
        // one 5000 ms period after the kill.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.vpn->state(), VPNState::connecting, 7000);
        // One period plus 500 ms of slack. There is no lower bound, because the kill lands
        // somewhere inside a period that is already running.
        QVERIFY(clock.elapsed() <= 5500);
        QTRY_COMPARE_WITH_TIMEOUT(fixture.vpn->state(), VPNState::connected, 5000);
        QVERIFY(fixture.vpn->stats().duration < 300ms); // a fresh count
        QCOMPARE(clientRuns(m_log), 2);
        // The restart goes from connected straight to connecting, without the disconnecting and
        // disconnected of a switch.
        QCOMPARE(recorder.states, (QList<VPNState>{VPNState::disconnected, VPNState::connecting, VPNState::connected,
                                                   VPNState::connecting, VPNState::connected}));
        QCOMPARE(fixture.vpn->errorMessage(), std::nullopt);
        tavrine::test::waitFor(fixture.vpn->disconnect());
    }

    void killSwitchRestartFailureReportsTheLoss()
    {
        ControllerFixture fixture(true);
        tavrine::test::waitFor(fixture.vpn->connect());
        // Set after the first client is up. A running process keeps the environment it was started
        // with, so this reaches just the restarted one.
        qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "0"); // the restart cannot come up
        ::kill(pid_t(tavrine::test::runningClientPids(m_log).constLast()), SIGKILL);
        // A failed restart ends in disconnected, not in error as a failed connect by the user
        // does, and the message is what tells of the loss.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.vpn->state(), VPNState::disconnected, 5000);
        QCOMPARE(fixture.vpn->errorMessageText(), QStringLiteral("Connection lost. Traffic is not being blocked."));
    }

    void killSwitchOffDropsSilently()
    {
        ControllerFixture fixture(true);
        tavrine::test::waitFor(fixture.vpn->connect());
        // Turned off, the monitor stops: a loss goes unnoticed until the user acts.
        fixture.vpn->setKillSwitch(false);
        ::kill(pid_t(tavrine::test::runningClientPids(m_log).constLast()), SIGKILL);
        // The wait has to time out: a state still connected after 800 ms is the expected result.
        QVERIFY(!QTest::qWaitFor([&] { return fixture.vpn->state() != VPNState::connected; }, 800));
        tavrine::test::waitFor(fixture.vpn->disconnect());

        // With the setting off before the connect, the monitor still runs from the connect,
        // and a loss drops the state.
        ControllerFixture second(true);
        // The order against connect() is what differs from the first half: there the setting is
        // turned off on a running monitor, here before the connect that starts one.
        second.vpn->setKillSwitch(false);
        tavrine::test::waitFor(second.vpn->connect());
        QTRY_VERIFY(second.vpn->stats().duration >= 200ms);
        ::kill(pid_t(tavrine::test::runningClientPids(m_log).constLast()), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(second.vpn->state(), VPNState::disconnected, 5000);
        // Unlike a failed restart with the kill switch on, this loss leaves no message.
        QCOMPARE(second.vpn->errorMessage(), std::nullopt);
        QCOMPARE(second.vpn->stats(), tavrine::ConnectionStats::zero);
    }

    void settingsPersist()
    {
        ControllerFixture fixture(false);
        QVERIFY(fixture.vpn->killSwitch());
        QVERIFY(!fixture.vpn->autoConnect());
        // Both settings are moved away from their defaults, so a default read after the restart
        // cannot pass for a stored value.
        fixture.vpn->setKillSwitch(false);
        fixture.vpn->setAutoConnect(true);
        fixture.quit();
        fixture.start(false);
        QVERIFY(!fixture.vpn->killSwitch());
        QVERIFY(fixture.vpn->autoConnect());
    }

    // The load reads killSwitch, autoConnect and selectedServer in that order and stops at the
    // first value of the wrong type. What was read before keeps its stored value, the rest stay at
    // their defaults.
    void wronglyTypedSettingsEndTheLoadQuietly()
    {
        ControllerFixture fixture(false);
        // The controller is down while the store is rewritten, so the values are read by a fresh
        // load.
        fixture.quit();
        QSettings settings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"));
        settings.clear();
        settings.setValue(QStringLiteral("killSwitch"), false);
        // A plain QVariant conversion would turn this text into true, so the expected false shows
        // that the type is checked and the value not converted.
        settings.setValue(QStringLiteral("autoConnect"), QStringLiteral("sometimes"));
        settings.setValue(QStringLiteral("selectedServer"), QStringLiteral("fr-paris"));
        // Writes the values out now, before the new controller reads them.
        settings.sync();
        fixture.start(false);
        QVERIFY(!fixture.vpn->killSwitch()); // read before the bad value
        QVERIFY(!fixture.vpn->autoConnect()); // default
        QCOMPARE(fixture.vpn->selectedServerId(), QStringLiteral("us-east")); // never reached
    }

    void selectServerKeepsTheTunnelSwitchServerReconnects()
    {
        ControllerFixture fixture(true);
        tavrine::test::waitFor(fixture.vpn->connect());
        const auto servers = fixture.vpn->servers();
        fixture.vpn->selectServer(servers.at(3));
        QCOMPARE(fixture.vpn->state(), VPNState::connected);
        QCOMPARE(clientRuns(m_log), 1);
        // The choice is stored although the running tunnel stays as it was.
        QCOMPARE(tavrine::Preferences().text(QStringLiteral("selectedServer")), std::optional<QString>(servers.at(3).id));

        StateRecorder recorder(*fixture.vpn);
        tavrine::test::waitFor(fixture.vpn->switchServer(servers.at(4)));
        QCOMPARE(fixture.vpn->state(), VPNState::connected);
        QCOMPARE(fixture.vpn->selectedServerId(), servers.at(4).id);
        QCOMPARE(clientRuns(m_log), 2);
        QCOMPARE(recorder.states, (QList<VPNState>{VPNState::connected, VPNState::disconnecting,
                                                   VPNState::disconnected, VPNState::connecting, VPNState::connected}));
        tavrine::test::waitFor(fixture.vpn->disconnect());
    }

    // Runs the switch pause at its full length.
    void switchServerWaitsBetweenTheHalves()
    {
        ControllerFixture fixture(true, tavrine::ConnectionTiming{});
        tavrine::test::waitFor(fixture.vpn->connect());
        // Invalid until start(), so a connecting state seen before a disconnected one is not
        // measured.
        QElapsedTimer pause;
        // -1 stands for not measured yet; it also keeps the first pause from being overwritten.
        qint64 measuredPauseMs = -1;
        QObject context;
        QObject::connect(fixture.vpn.get(), &tavrine::VPNService::stateChanged, &context, [&] {
            if (fixture.vpn->state() == VPNState::disconnected)
                pause.start();
            else if (fixture.vpn->state() == VPNState::connecting && pause.isValid() && measuredPauseMs < 0)
                measuredPauseMs = pause.elapsed();
        });
        tavrine::test::waitFor(fixture.vpn->switchServer(fixture.vpn->servers().at(1)));
        // The 500 ms pause runs on a coarse timer, which may fire up to 5 % early, read here in
        // whole milliseconds.
        constexpr qint64 kShortestPauseMs = 500 * 95 / 100 - 1;
        // The bound is 500 * 95 / 100 - 1 = 474 ms. A pause that was never measured is still -1
        // and fails here too, with the value printed.
        QVERIFY2(measuredPauseMs >= kShortestPauseMs, qPrintable(QString::number(measuredPauseMs)));
        tavrine::test::waitFor(fixture.vpn->disconnect());
    }

    // With no tunnel to take down, the switch skips the disconnecting half and its states.
    void switchServerWhileDisconnectedConnects()
    {
        ControllerFixture fixture(true);
        StateRecorder recorder(*fixture.vpn);
        tavrine::test::waitFor(fixture.vpn->switchServer(fixture.vpn->servers().at(2)));
        QCOMPARE(recorder.states, (QList<VPNState>{VPNState::disconnected, VPNState::connecting, VPNState::connected}));
        tavrine::test::waitFor(fixture.vpn->disconnect());
    }

    // Where a location is chosen says what the tunnel does: the map only selects, the picker
    // (and the command line) switch, the Locations tab reconnects only a tunnel that is up.
    void chooseLocationFollowsWhereTheChoiceWasMade_data()
    {
        QTest::addColumn<tavrine::VPNService::LocationChoice>("how");
        QTest::addColumn<bool>("connectedBefore");
        // The total for the row, with the connect made beforehand included: for a row that starts
        // connected, 1 means the tunnel was left alone and 2 that it was made again.
        QTest::addColumn<int>("runsAfter");
        QTest::addColumn<VPNState>("stateAfter");
        using Choice = tavrine::VPNService::LocationChoice;
        QTest::addRow("map, connected") << Choice::Select << true << 1 << VPNState::connected;
        QTest::addRow("map, disconnected") << Choice::Select << false << 0 << VPNState::disconnected;
        QTest::addRow("picker, connected") << Choice::Switch << true << 2 << VPNState::connected;
        QTest::addRow("picker, disconnected") << Choice::Switch << false << 1 << VPNState::connected;
        QTest::addRow("Locations tab, connected") << Choice::SelectAndReconnect << true << 2 << VPNState::connected;
        QTest::addRow("Locations tab, disconnected") << Choice::SelectAndReconnect << false << 0 << VPNState::disconnected;
    }

    void chooseLocationFollowsWhereTheChoiceWasMade()
    {
        QFETCH(tavrine::VPNService::LocationChoice, how);
        QFETCH(bool, connectedBefore);
        QFETCH(int, runsAfter);
        QFETCH(VPNState, stateAfter);
        ControllerFixture fixture(true);
        if (connectedBefore)
            tavrine::test::waitFor(fixture.vpn->connect());
        const auto chosen = fixture.vpn->servers().at(4).id;

        // An id that is not in the list is refused, and the selection stays on the first entry.
        QVERIFY(!fixture.vpn->chooseLocation(QStringLiteral("atlantis"), how));
        QCOMPARE(fixture.vpn->selectedServerId(), fixture.vpn->servers().first().id);
        QVERIFY(fixture.vpn->chooseLocation(chosen, how));
        QCOMPARE(fixture.vpn->selectedServerId(), chosen);
        QCOMPARE(tavrine::Preferences().text(QStringLiteral("selectedServer")), std::optional<QString>(chosen));
        // Compared before the state on purpose. In "picker, connected" the state is connected both
        // before and after the switch, so the second run is what shows that the switch took place.
        QTRY_COMPARE(clientRuns(m_log), runsAfter);
        QTRY_COMPARE(fixture.vpn->state(), stateAfter);
        QTRY_VERIFY(!fixture.vpn->isBusy());
        // A tunnel made again runs for the chosen location; one left alone where it was.
        const bool madeAgain = runsAfter > (connectedBefore ? 1 : 0);
        // In "map, connected" 1 > 1 is false, so the tunnel keeps the first location; in "picker,
        // disconnected" 1 > 0 is true, so it runs for the chosen one. Rows that end disconnected
        // have no tunnel to ask.
        if (stateAfter == VPNState::connected)
            QCOMPARE(fixture.vpn->tunnel()->location(), madeAgain ? chosen : fixture.vpn->servers().first().id);
        tavrine::test::waitFor(fixture.vpn->disconnect());
    }

    void catalogueFetchRules()
    {
        ControllerFixture fixture(false);
        // Start: the public list is asked for; empty, so the built-in list stays.
        QTRY_VERIFY(fixture.server.requests(QStringLiteral("/api/servers/all")) >= 1);
        QCOMPARE(fixture.vpn->servers().size(), 13);
        QCOMPARE(fixture.vpn->servers().first().id, QStringLiteral("us-east"));
        QCOMPARE(fixture.vpn->selectedServerId(), QStringLiteral("us-east"));

        // A stored choice the backend does not list keeps the old selection.
        fixture.vpn->selectServer(fixture.vpn->servers().at(1));
        // The new answer is in place before the account change that triggers the next fetch.
        fixture.server.answer(QStringLiteral("/api/servers/all"), 200, kTwoBackendServers);
        const auto before = fixture.server.requests(QStringLiteral("/api/servers/all"));
        fixture.vpn->updateAccount(fixture.account.get()); // the next account change tries again
        QTRY_COMPARE(fixture.vpn->servers().size(), 2);
        QCOMPARE(fixture.server.requests(QStringLiteral("/api/servers/all")), before + 1);
        QCOMPARE(fixture.vpn->servers().at(0).id, QStringLiteral("sbx-b")); // backend order kept
        // An address without a prefix length gets /32; an entry without an address gets the
        // default checked on the next line.
        QCOMPARE(fixture.vpn->servers().at(0).ipAddress, QStringLiteral("10.0.0.7/32"));
        QCOMPARE(fixture.vpn->servers().at(1).ipAddress, QStringLiteral("162.159.193.1/32"));
        QCOMPARE(fixture.vpn->servers().at(1).sortOrder, 0);
        QCOMPARE(fixture.vpn->selectedServerId(), QStringLiteral("us-west"));

        // Once fetched, never again in this run.
        fixture.vpn->updateAccount(fixture.account.get());
        QSignalSpy changes(fixture.vpn.get(), &tavrine::VPNService::locationsChanged);
        // The result is ignored: the call just turns the event loop for up to 300 ms, so a further
        // request would have time to reach the server.
        changes.wait(300);
        QCOMPARE(fixture.server.requests(QStringLiteral("/api/servers/all")), before + 1);
    }

    void fetchedListRestoresStoredChoiceOrTakesTheFirst_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::addRow("stored choice listed") << QStringLiteral("sbx-a") << QStringLiteral("sbx-a");
        // An empty text leaves the preference unwritten, and the selection then falls to the first
        // fetched entry, not to the alphabetical first.
        QTest::addRow("nothing stored") << QString() << QStringLiteral("sbx-b");
    }

    void fetchedListRestoresStoredChoiceOrTakesTheFirst()
    {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        ControllerFixture fixture(false);
        // The request made at start has to be over before the answer changes, so that the list
        // comes with the fetch after the account change.
        QTRY_VERIFY(fixture.server.requests(QStringLiteral("/api/servers/all")) >= 1);
        // Written straight to the store, since the built-in list has no such entry to select. The
        // running controller has to read the store when the list arrives.
        if (!stored.isEmpty())
            tavrine::Preferences().setText(QStringLiteral("selectedServer"), stored);
        fixture.server.answer(QStringLiteral("/api/servers/all"), 200, kTwoBackendServers);
        fixture.vpn->updateAccount(fixture.account.get());
        QTRY_COMPARE(fixture.vpn->servers().size(), 2);
        QCOMPARE(fixture.vpn->selectedServerId(), selected);
    }

    void badBackendListIsAFailedFetch()
    {
        ControllerFixture fixture(false);
        // The first entry is usable and the second has text for a latitude. The list is refused as
        // a whole: 13 built-in entries stay, not one fetched entry.
        fixture.server.answer(QStringLiteral("/api/servers/all"), 200,
                              R"([{"id":"ok","name":"Fine"},{"id":"bad","latitude":"north"}])");
        fixture.vpn->updateAccount(fixture.account.get());
        QTRY_VERIFY(fixture.server.requests(QStringLiteral("/api/servers/all")) >= 2);
        QSignalSpy changes(fixture.vpn.get(), &tavrine::VPNService::locationsChanged);
        // The request is counted before its answer has been handled, so the controller gets time
        // to take the list, wrongly or not, before the size is checked.
        changes.wait(300);
        QCOMPARE(fixture.vpn->servers().size(), 13);
    }

    void signedInFetchUsesTheAuthenticatedList()
    {
        ControllerFixture fixture(false);
        tavrine::test::waitFor(fixture.api->saveAuth(QStringLiteral("token"), QStringLiteral("1234567890123456")));
        fixture.server.answer(QStringLiteral("/api/servers/"), 200, kTwoBackendServers);
        fixture.vpn->updateAccount(fixture.account.get());
        QTRY_COMPARE(fixture.vpn->servers().size(), 2);
        // Exactly one, so the request for /api/servers/all made at start is not counted under this
        // shorter path.
        QCOMPARE(fixture.server.requests(QStringLiteral("/api/servers/")), 1);
    }

    void warpStatusTexts_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("status");
        QTest::addRow("one line") << QStringLiteral("Status update: Connected") << QStringLiteral("connected");
        // The label is matched in any letter case, after leading spaces and on a later line, and
        // the value is trimmed and lowercased.
        QTest::addRow("second line with spaces") << QStringLiteral("Registration: ok\n  STATUS UPDATE:  Disconnected  \n")
                                                 << QStringLiteral("disconnected");
        QTest::addRow("no status line") << QStringLiteral("Unable to connect") << QStringLiteral("unable to connect");
        // Without a status line the whole output is lowercased but not trimmed, so the spaces and
        // the line break stay.
        QTest::addRow("no status line keeps spaces") << QStringLiteral(" Error \n") << QStringLiteral(" error \n");
    }

    void warpStatusTexts()
    {
        QFETCH(QString, output);
        QFETCH(QString, status);
        QCOMPARE(tavrine::parseWarpStatus(output), status);
    }
};

// The controller tests open no window, so the core application is enough. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
TAVRINE_TEST_MAIN(TestVpnService, QCoreApplication)
#include "tst_vpn_service.moc"
