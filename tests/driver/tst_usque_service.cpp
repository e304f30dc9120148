// The tunnel-client driver against the real stand-in client, run as a child process.

#include "standin_clients.h"
#include "standin_environment.h"
#include "test_environment.h"
#include "wait_for.h"

#include "platform/platform.h"
#include "services/tunnel/client_record.h"
#include "services/core/user_facing_error.h"
#include "services/tunnel/usque_service.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace std::chrono_literals;
using tavrine::UsqueService;
using tavrine::UsqueTiming;

namespace {

// Qt's default (coarse) timers may fire up to 5 % early.
constexpr double kCoarseTimerSlack = 0.95;

// Short waits for the cases that do not test the waits themselves.
UsqueTiming quickTiming()
{
    // The first value is the grace period a new client has to survive before connect() counts it
    // as started, the middle two are waits used while stopping a client, and the last is the time
    // limit of a registration.
    return UsqueTiming{300ms, 200ms, 50ms, 10s};
}

QString standinPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(tavrine::platform::tunnelClientFileName());
}

// What the stand-in's log says about each invocation.
QList<QStringList> invocations(const QString &logPath)
{
    // A log that cannot be opened gives an empty list rather than a failure. Tests can therefore
    // poll the count from before the first client has run: it is 0 until the file appears.
    QList<QStringList> calls;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    for (const auto &line : log.readAll().split('\n')) {
        // Splitting at newlines leaves an empty piece after a final newline, so two finished lines
        // give three pieces and the last is dropped here.
        if (line.trimmed().isEmpty())
            continue;
        QStringList args;
        // A line that does not parse yields an empty argument list, which still counts as one
        // invocation.
        for (const auto &arg : QJsonDocument::fromJson(line).object().value(QStringLiteral("args")).toArray())
            args.append(arg.toString());
        calls.append(args);
    }
    return calls;
}

// How a connect ended: "started", "aborted", or the failure's text.
QCoro::Task<> connectRecordingOutcome(UsqueService *driver, QString *outcome)
{
    // The coroutine runs up to its first real wait as soon as it is called, and the test goes on
    // while the connect is under way. Both pointers are used again after that wait, so the driver
    // and the string have to outlive it. The outcome stays empty until the connect has ended,
    // which is what the tests poll for.
    try {
        co_await driver->connect();
        *outcome = QStringLiteral("started");
    } catch (const tavrine::StartAborted &) {
        *outcome = QStringLiteral("aborted");
    } catch (const tavrine::UserFacingError &error) {
        *outcome = error.displayText();
    }
}

// The path is derived from configPath(), so it follows the same environment variables as the
// driver's own folder.
QString recordPath(UsqueService &driver)
{
    return QFileInfo(driver.configPath()).dir().filePath(QStringLiteral("usque-client.json"));
}

// Waits for the task to end and turns a UserFacingError into its text. An empty result means that
// the task succeeded, so comparing with a non-empty text also proves that it failed. Other
// exceptions are not turned into text here.
QString failureText(QCoro::Task<> task)
{
    try {
        tavrine::test::waitFor(std::move(task));
    } catch (const tavrine::UserFacingError &error) {
        return error.displayText();
    }
    return {};
}

} // namespace

class TestUsqueService : public QObject
{
    Q_OBJECT

private:
    // Started by a test as a second application, this program keeps what it inherits.
    static bool actingAsApplication() { return qEnvironmentVariableIsSet("TAVRINE_TEST_ROLE"); }

    // One folder serves the whole run, so the log in it has to be removed between tests.
    QTemporaryDir m_scratch;
    QString m_log;
    // Read when the test object is built, before a test replaces PATH, so that cleanup() can put
    // the real value back.
    QByteArray m_originalPath = qgetenv("PATH");

    // Writes to the place where a driver will look. The file is flushed and closed as this
    // returns, so the driver the test creates afterwards reads the full content. A failed check in
    // here leaves this helper, not the test that called it.
    void writeConfig(const QByteArray &content)
    {
        UsqueService driver;
        QFile file(driver.configPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private Q_SLOTS:
    // Gives each test no identity, no client record and empty logs. The second application has to
    // skip this: it works in its parent's folders, and resetting would wipe the switches and the
    // log the parent set up for it.
    void init()
    {
        if (actingAsApplication())
            return;
        m_log = m_scratch.filePath(QStringLiteral("invocations.jsonl"));
        QFile::remove(m_log);
        tavrine::test::resetStandinSwitches(m_log);
        UsqueService driver;
        QFile::remove(driver.configPath());
        QFile::remove(recordPath(driver));
        QFile::remove(driver.logPath());
    }

    // Runs after failed tests too. The second application skips it because its client is meant to
    // survive it, and killing the log's clients here would end the very process the parent goes on
    // to examine.
    void cleanup()
    {
        if (actingAsApplication())
            return;
        tavrine::test::resetStandinSwitches(m_log);
        qputenv("PATH", m_originalPath);
        // No client of a failed test may outlive it.
        tavrine::test::killClients(m_log);
    }

    void identityFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("hasIdentity");
        QTest::addRow("top-level key") << QByteArray(R"({"private_key":"abc"})") << true;
        QTest::addRow("key inside account") << QByteArray(R"({"account":{"private_key":"abc"}})") << true;
        // An "account" object takes precedence over the top level as soon as it exists, even when
        // it holds no key. A null account is not an object, so the top-level key counts again:
        // null with "abc" gives an identity, {} with "abc" gives none.
        QTest::addRow("null account falls back to top level")
            << QByteArray(R"({"account":null,"private_key":"abc"})") << true;
        QTest::addRow("account without key hides the top-level one")
            << QByteArray(R"({"account":{},"private_key":"abc"})") << false;
        QTest::addRow("empty key") << QByteArray(R"({"private_key":""})") << false;
        QTest::addRow("key not text") << QByteArray(R"({"private_key":42})") << false;
        QTest::addRow("top level not an object") << QByteArray(R"(["private_key"])") << false;
        QTest::addRow("invalid json") << QByteArray(R"({"private_key":)") << false;
        QTest::addRow("empty file") << QByteArray() << false;
        // The bytes FF and FE cannot occur in UTF-8, so the file is refused although its structure
        // and key name are right.
        QTest::addRow("invalid utf-8") << QByteArray("{\"private_key\":\"\xff\xfe\"}") << false;
    }

    void identityFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, hasIdentity);
        writeConfig(content);
        UsqueService driver;
        QCOMPARE(driver.hasIdentity(), hasIdentity);
    }

    void missingIdentityFileIsNoIdentity()
    {
        UsqueService driver;
        QVERIFY(!QFile::exists(driver.configPath()));
        QVERIFY(!driver.hasIdentity());
    }

    void configFolderFollowsEnvironment()
    {
        const auto dataHome = qgetenv("XDG_DATA_HOME");
        const auto home = qgetenv("HOME");
        {
            UsqueService driver;
            QCOMPARE(driver.configPath(), QString::fromUtf8(dataHome) + QStringLiteral("/Tavrine/usque.json"));
        }
        qunsetenv("XDG_DATA_HOME");
        const auto fallbackFolder = QString::fromUtf8(home) + QStringLiteral("/.local/share/Tavrine");
        // Removed beforehand so that the existence and permission checks below see a folder the
        // driver has just made, not one left from an earlier run with other permissions.
        QDir(fallbackFolder).removeRecursively();
        UsqueService driver;
        const auto path = driver.configPath();
        // The path is read while the variable is unset and the variable is restored before the
        // first comparison. A failing QCOMPARE returns at once, and restoring later would leave
        // the following tests working in the fallback folder.
        qputenv("XDG_DATA_HOME", dataHome);
        QCOMPARE(path, fallbackFolder + QStringLiteral("/usque.json"));
        QVERIFY(QFileInfo(fallbackFolder).isDir());
        // It will hold the tunnel identity's private key: nobody else may read it.
        QCOMPARE(QFileInfo(fallbackFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    void registersWithExactArguments_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::addRow("identity at top level") << false;
        QTest::addRow("identity inside account") << true;
    }

    void registersWithExactArguments()
    {
        QFETCH(bool, nested);
        if (nested)
            qputenv("USQUE_STANDIN_NESTED", "1");
        UsqueService driver(nullptr, quickTiming());
        tavrine::test::waitFor(driver.ensureRegistered());
        QVERIFY(driver.hasIdentity());
        const auto calls = invocations(m_log);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first(), (QStringList{QStringLiteral("register"), QStringLiteral("-c"), driver.configPath(),
                                             QStringLiteral("-a"), QStringLiteral("-n"), QStringLiteral("Tavrine"),
                                             QStringLiteral("-m"), QStringLiteral("PC")}));
        // With an identity in place nothing runs again.
        tavrine::test::waitFor(driver.ensureRegistered());
        // The count stays at 1 because ensureRegistered() finds the key the first call stored. A
        // second registration would show up here as 2.
        QCOMPARE(invocations(m_log).size(), 1);
    }

    void registrationFailures_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("error output") << QByteArray("USQUE_STANDIN_FAIL_REGISTER") << QByteArray("quota exceeded\n")
                                      << QStringLiteral("Exception: WARP MASQUE registration failed: quota exceeded\n");
        QTest::addRow("standard output when error output is empty")
            << QByteArray("USQUE_STANDIN_FAIL_REGISTER_STDOUT") << QByteArray("1")
            << QStringLiteral("Exception: WARP MASQUE registration failed: ");
        QTest::addRow("exit 0 without a key") << QByteArray("USQUE_STANDIN_REGISTER_NO_KEY") << QByteArray("1")
                                              << QStringLiteral("Exception: WARP MASQUE registration failed: ");
        // The output is 12000 filler characters and a 14-character ending. The expected text
        // covers just the beginning of the message; the test body checks the ending and the total
        // length separately.
        QTest::addRow("long error output keeps its newest part")
            << QByteArray("USQUE_STANDIN_FAIL_REGISTER") << QByteArray(12000, 'x') + "the last words"
            << QStringLiteral("Exception: WARP MASQUE registration failed: xxx");
    }

    void registrationFailures()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        qputenv(variable.constData(), value);
        // This row needs two switches: one moves the message to standard output, the other
        // supplies its text. Both are unset before the second try below.
        if (variable == "USQUE_STANDIN_FAIL_REGISTER_STDOUT")
            qputenv("USQUE_STANDIN_FAIL_REGISTER", "told on stdout");
        UsqueService driver(nullptr, quickTiming());
        const auto text = failureText(driver.ensureRegistered());
        QVERIFY2(text.startsWith(expected), qPrintable(text.left(200)));
        // The fixed prefix is not part of the limit, so the longest message allowed is the prefix
        // plus kRegistrationOutputLimit characters.
        QVERIFY(text.size() <= int(QStringLiteral("Exception: WARP MASQUE registration failed: ").size()
                                   + UsqueService::kRegistrationOutputLimit));
        if (value.endsWith("the last words"))
            QVERIFY(text.endsWith(QLatin1String("the last words")));
        if (variable == "USQUE_STANDIN_FAIL_REGISTER_STDOUT")
            QVERIFY2(text.contains(QLatin1String("told on stdout")), qPrintable(text));
        QVERIFY(!driver.hasIdentity());
        // A failed registration leaves nothing behind that would block the next try.
        qunsetenv(variable.constData());
        qunsetenv("USQUE_STANDIN_FAIL_REGISTER");
        // The retry uses the same driver object, so it also shows that the failed attempt left no
        // state in memory that stops a new one.
        tavrine::test::waitFor(driver.ensureRegistered());
        QVERIFY(driver.hasIdentity());
    }

    // Runs the grace period at its full length.
    void clientAliveAfterGraceIsStarted()
    {
        // Built without a timing argument to get the real waits. With the timer slack the bound is
        // 3000 * 0.95 = 2850 ms; the clock also covers the registration, which can only lengthen
        // the measured time.
        UsqueService driver;
        QElapsedTimer clock;
        clock.start();
        tavrine::test::waitFor(driver.connect());
        QVERIFY(clock.elapsed() >= 3000 * kCoarseTimerSlack);
        QVERIFY(driver.holdsClient());
        QVERIFY(driver.isConnected());
        const auto calls = invocations(m_log);
        QCOMPARE(calls.size(), 2); // register, then run
        QCOMPARE(calls.last(), (QStringList{QStringLiteral("run"), QStringLiteral("-c"), driver.configPath()}));
        // The client's output goes to its own file, and its record lets a later start find it.
        QVERIFY(QFile::exists(driver.logPath()));
        QVERIFY(QFile::exists(recordPath(driver)));
        // Stopping is explicit because the client would otherwise run on after the driver is gone.
        // The checks that follow cover the driver's own view, the process itself and the record.
        tavrine::test::waitFor(driver.disconnect());
        QVERIFY(!driver.holdsClient());
        QVERIFY(!driver.isConnected());
        QVERIFY(tavrine::test::liveClients(m_log).isEmpty());
        QVERIFY(!QFile::exists(recordPath(driver)));
    }

    void earlyExit_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("errorOutput");
        QTest::addColumn<QString>("expected");
        // The administrator message needs both exit code 1 and the root/administrator text. The
        // last row has the same text with code 2 and gets the general message, in which the
        // client's output is quoted without surrounding white space.
        QTest::addRow("administrator rights") << 1 << QByteArray("creating the TUN device requires root/administrator\n")
                                              << QStringLiteral("Exception: MASQUE TUN requires administrator. Run Tavrine as admin.");
        QTest::addRow("silent exit") << 1 << QByteArray() << QStringLiteral("Exception: usque exited early (code 1)");
        QTest::addRow("exit with a reason") << 3 << QByteArray("  peer unreachable \n")
                                            << QStringLiteral("Exception: usque exited early (code 3): peer unreachable");
        QTest::addRow("administrator text with another code")
            << 2 << QByteArray("root/administrator")
            << QStringLiteral("Exception: usque exited early (code 2): root/administrator");
    }

    void earlyExit()
    {
        QFETCH(int, exitCode);
        QFETCH(QByteArray, errorOutput);
        QFETCH(QString, expected);
        // The client ends after 50 ms, well within the 300 ms grace period, so connect() sees the
        // exit and fails instead of reporting a start.
        qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "50");
        qputenv("USQUE_STANDIN_EXIT_CODE", QByteArray::number(exitCode));
        qputenv("USQUE_STANDIN_EXIT_STDERR", errorOutput);
        UsqueService driver(nullptr, quickTiming());
        QCOMPARE(failureText(driver.connect()), expected);
        QVERIFY(!driver.holdsClient());
        // The exit code stays readable after the driver has let go of the client.
        QCOMPARE(driver.lastExitCode(), exitCode);
    }

    void floodedErrorOutputKeepsOnlyTheNewestPart()
    {
        // 9000 characters overflow the buffer, which is emptied; what follows is kept.
        qputenv("USQUE_STANDIN_FLOOD_STDERR", "9000");
        qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "200");
        qputenv("USQUE_STANDIN_EXIT_STDERR", "final words");
        // The longer grace period leaves room for the flood and the 200 ms before the exit. With
        // 300 ms a slow machine could pass the grace first and report a started client.
        UsqueService driver(nullptr, UsqueTiming{1500ms, 200ms, 50ms, 10s});
        const auto text = failureText(driver.connect());
        QVERIFY2(text.startsWith(QLatin1String("Exception: usque exited early (code 1): ")), qPrintable(text.left(80)));
        // The prefix takes 40 characters, so 60 leaves some to spare. Had the output been kept
        // whole, the text would be at least 9000 + 11 + 40 = 9051 characters, well over the 8060
        // allowed.
        QVERIFY2(text.size() <= 8000 + 60, qPrintable(QString::number(text.size())));
        QVERIFY(text.endsWith(QLatin1String("final words")));
    }

    void connectWhileHoldingAClientStartsNothing()
    {
        UsqueService driver(nullptr, quickTiming());
        tavrine::test::waitFor(driver.connect());
        QVERIFY(driver.holdsClient());
        const auto before = invocations(m_log).size();
        QElapsedTimer clock;
        clock.start();
        tavrine::test::waitFor(driver.connect());
        // The bound lies well under the 300 ms grace period, so a connect that waited it out again
        // would fail here even if it launched nothing.
        QVERIFY(clock.elapsed() < 100); // returned at once, no grace period
        QCOMPARE(invocations(m_log).size(), before);
        tavrine::test::waitFor(driver.disconnect());
    }

    void foreignNamesakeIsNeitherCountedNorStopped()
    {
        tavrine::test::ForeignClientNamesake foreign;
        QVERIFY(foreign.runs());
        UsqueService driver(nullptr, quickTiming());
        QVERIFY(!driver.isConnected()); // a process of the same name is not our tunnel
        // With no client of its own the driver has nothing to stop. This call and the later one,
        // made while it does hold a client, must both leave the namesake running.
        tavrine::test::waitFor(driver.disconnect());
        tavrine::test::waitFor(driver.connect());
        QVERIFY(driver.isConnected());
        tavrine::test::waitFor(driver.disconnect());
        QVERIFY(!driver.isConnected());
        QVERIFY(foreign.runs());
    }

    void disconnectDuringGraceCallsOffTheConnect()
    {
        UsqueService driver(nullptr, UsqueTiming{1500ms, 100ms, 20ms, 10s});
        // Registering beforehand means that the connect goes straight to the client, so the
        // disconnect below falls into the grace period and not into the registration.
        tavrine::test::waitFor(driver.ensureRegistered());
        QString outcome;
        auto task = connectRecordingOutcome(&driver, &outcome);
        // The driver holds the client from its launch on, before connect() has finished. This wait
        // also runs the event loop, which the suspended connect needs to make progress.
        QTRY_VERIFY(driver.holdsClient());
        QElapsedTimer clock;
        clock.start();
        tavrine::test::waitFor(driver.disconnect());
        QTRY_COMPARE(outcome, QStringLiteral("aborted"));
        // The grace period is 1500 ms here, so ending within 1000 ms means that it was cut short.
        // The stop waits of 100 and 20 ms fit into that bound.
        QVERIFY(clock.elapsed() < 1000); // the grace was not waited out
        QVERIFY(tavrine::test::liveClients(m_log).isEmpty());
        QVERIFY(!driver.isStarting());
    }

    void registrationCanBeCalledOff()
    {
        qputenv("USQUE_STANDIN_REGISTER_DELAY_MS", "5000");
        UsqueService driver(nullptr, quickTiming());
        QString outcome;
        auto task = connectRecordingOutcome(&driver, &outcome);
        // The log entry shows that the registration process is really running, so the abort meets
        // a live process and not a start that has yet to launch one.
        QTRY_COMPARE(invocations(m_log).size(), 1); // the registration runs
        QElapsedTimer clock;
        clock.start();
        driver.abortStart();
        QTRY_COMPARE(outcome, QStringLiteral("aborted"));
        // The registration would take 5000 ms and its limit is 10 s, so an end within 2 s can come
        // from neither of them.
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(!driver.hasIdentity());
        QCOMPARE(tavrine::test::clientRuns(m_log), 0); // no client was ever started
        QVERIFY(!driver.holdsClient());
    }

    void registrationTimeLimitSaysSo()
    {
        qputenv("USQUE_STANDIN_REGISTER_DELAY_MS", "5000");
        // The limit of 1000 ms runs out long before the 5000 ms answer. The message gives it in
        // seconds, hence "1 seconds".
        UsqueService driver(nullptr, UsqueTiming{300ms, 100ms, 20ms, 1000ms});
        QCOMPARE(failureText(driver.ensureRegistered()),
                 QStringLiteral("Exception: WARP MASQUE registration failed: no answer within 1 seconds"));
    }

    void adoptsItsOwnClientFromAnEarlierRun()
    {
        std::optional<tavrine::platform::ProcessIdentity> client;
        {
            UsqueService earlier(nullptr, quickTiming());
            tavrine::test::waitFor(earlier.connect());
            // The notes are kept with the client's record on disk, which is how the second driver
            // below can read them without having set them. The process identity is copied out
            // because this driver ends with the block.
            earlier.setClientNotes({{QStringLiteral("interface"), QStringLiteral("tvrn0")}});
            client = earlier.clientProcess();
        } // the application ends; its client runs on
        QVERIFY(client);
        QVERIFY(tavrine::platform::isProcessAlive(*client));

        UsqueService later(nullptr, quickTiming());
        QVERIFY(later.adoptRunningClient());
        QVERIFY(later.isConnected());
        QCOMPARE(later.clientProcess(), client);
        QCOMPARE(later.clientNotes().value(QStringLiteral("interface")).toString(), QStringLiteral("tvrn0"));
        tavrine::test::waitFor(later.disconnect());
        QVERIFY(!tavrine::platform::isProcessAlive(*client));
        QVERIFY(!QFile::exists(recordPath(later)));
        // The disconnect removed the record, so there is nothing left to adopt.
        QVERIFY(!later.adoptRunningClient());
    }

    // Run as a program of its own by clientOutlivesTheApplication: an application that starts
    // its client and ends.
    void startClientAndEnd()
    {
        // Qt Test runs this slot in an ordinary run as well, where it must do nothing. The second
        // application ends without a disconnect, which leaves its client to the parent test.
        if (qEnvironmentVariable("TAVRINE_TEST_ROLE") != QLatin1String("start-client-and-end"))
            QSKIP("only run as the application that ends while its client runs");
        UsqueService driver(nullptr, quickTiming());
        tavrine::test::waitFor(driver.connect());
        QVERIFY(driver.isConnected());
    }

    void clientOutlivesTheApplication()
    {
        // Set before the environment is copied below, so it reaches the second application and,
        // through it, the client.
        qputenv("USQUE_STANDIN_CHATTER_MS", "20");
        QProcess application;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVRINE_TEST_ROLE"), QStringLiteral("start-client-and-end"));
        environment.insert(QStringLiteral("TAVRINE_TEST_KEEP_FOLDERS"), QStringLiteral("1"));
        application.setProcessEnvironment(environment);
        // Naming the function makes Qt Test run that one slot, with init() and cleanup() around
        // it.
        application.start(QCoreApplication::applicationFilePath(), {QStringLiteral("startClientAndEnd")});
        QVERIFY(application.waitForFinished(30000));
        // A skipped slot also exits with 0, so it is the client count below that proves a client
        // was started.
        QCOMPARE(application.exitCode(), 0);
        const auto pids = tavrine::test::runningClientPids(m_log);
        QCOMPARE(pids.size(), 1);

        // With its application gone it goes on writing its output, and goes on running.
        UsqueService later(nullptr, quickTiming());
        // Growth is measured from the size found after the application has ended, so earlier
        // output does not count. Output that depended on a pipe to the application would stop
        // here.
        const auto size = QFileInfo(later.logPath()).size();
        QTRY_VERIFY(QFileInfo(later.logPath()).size() > size + 200);
        // The same pids as before show that the first client kept running and was not replaced by
        // another.
        QCOMPARE(tavrine::test::liveClients(m_log), pids);

        QVERIFY(later.adoptRunningClient());
        tavrine::test::waitFor(later.disconnect());
        QTRY_VERIFY(tavrine::test::liveClients(m_log).isEmpty());
    }

    void staleOrForeignRecordIsDropped_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("client gone") << QStringLiteral("gone");
        QTest::addRow("pid of someone else's program") << QStringLiteral("foreign");
        QTest::addRow("pid reused since") << QStringLiteral("restarted");
        QTest::addRow("not a record") << QStringLiteral("garbage");
    }

    void staleOrForeignRecordIsDropped()
    {
        QFETCH(QString, kind);
        tavrine::test::ForeignClientNamesake foreign;
        UsqueService driver(nullptr, quickTiming());
        tavrine::ClientRecord record;
        // The executable and configuration are the ones this driver would record itself, so in the
        // first two cases it is the process that gives the record away.
        record.executable = *driver.findBinary();
        record.configuration = driver.configPath();
        if (kind == QLatin1String("gone")) {
            QProcess ended;
            ended.start(QStringLiteral("true"));
            QVERIFY(ended.waitForFinished());
            record.process = {ended.processId(), 1};
        } else if (kind == QLatin1String("foreign")) {
            // Its name matches; its executable, arguments and start time are not ours.
            record.process = tavrine::platform::processDetails(foreign.pid())->identity;
        } else {
            // The pid is alive and the executable path is the namesake's own, so neither tells
            // that the record is stale. The start time, off by one, marks it as another process
            // that had the pid before.
            record.process = tavrine::platform::processDetails(foreign.pid())->identity;
            record.process.startTime += 1;
            record.executable = tavrine::platform::processDetails(foreign.pid())->executablePath;
        }
        tavrine::ClientRecordFile file(recordPath(driver));
        if (kind == QLatin1String("garbage")) {
            // Valid JSON with a pid that is text instead of a number, written past
            // ClientRecordFile because that class writes from a typed record.
            QFile raw(recordPath(driver));
            QVERIFY(raw.open(QIODevice::WriteOnly));
            raw.write("{\"pid\":\"twelve\"}");
        } else {
            QVERIFY(file.write(record));
        }
        // Refusing a record also deletes it, so later starts do not meet it again. The disconnect
        // that follows must not signal the process the record named.
        QVERIFY(!driver.adoptRunningClient());
        QVERIFY(!QFile::exists(recordPath(driver)));
        QVERIFY(!driver.isConnected());
        tavrine::test::waitFor(driver.disconnect());
        QVERIFY(foreign.runs());
    }

    // Runs the stop waits at their full length.
    void clientIgnoringTerminationIsKilled()
    {
        qputenv("USQUE_STANDIN_IGNORE_TERM", "1");
        // Only the grace period is given; the stop waits keep their defaults of 800 and 300 ms.
        // The lower bound is therefore 1100 * 0.95 = 1045 ms, which a client that obeyed the
        // termination request would not reach.
        UsqueService driver(nullptr, UsqueTiming{300ms});
        tavrine::test::waitFor(driver.connect());
        QVERIFY(driver.holdsClient());
        QElapsedTimer clock;
        clock.start();
        tavrine::test::waitFor(driver.disconnect());
        QVERIFY(clock.elapsed() >= (800 + 300) * kCoarseTimerSlack);
        QTRY_VERIFY(tavrine::test::liveClients(m_log).isEmpty());
    }

    void clientThatCannotStartReportsTheSystemText()
    {
        QTemporaryDir appFolder;
        const auto fake = QDir(appFolder.path()).filePath(tavrine::platform::tunnelClientFileName());
        QFile file(fake);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists under the right name, so the search succeeds and the failure comes from
        // the system when it is asked to run it.
        file.write("not a program");
        file.close();
        // With a key in place connect() goes straight to starting the client. Otherwise the
        // registration would run the unusable file first and the failure would come from there.
        writeConfig(R"({"private_key":"abc"})"); // no registration needed
        UsqueService driver(nullptr, quickTiming(), appFolder.path());
        const auto text = failureText(driver.connect());
        QVERIFY(!text.isEmpty());
        // The system's own wording is passed on without the "Exception:" prefix that the driver's
        // own messages carry.
        QVERIFY2(!text.startsWith(QLatin1String("Exception:")), qPrintable(text));
        QVERIFY(!driver.holdsClient());
    }

    void missingClientIsReported()
    {
        QTemporaryDir emptyFolder;
        // PATH is the driver's second place to look, so it has to lead nowhere as well as the
        // application folder being empty.
        qputenv("PATH", "/nonexistent");
        UsqueService driver(nullptr, quickTiming(), emptyFolder.path());
        QVERIFY(!driver.binaryExists());
        QCOMPARE(failureText(driver.connect()), QStringLiteral("Exception: usque.exe not found next to tavrine.exe"));
        QCOMPARE(failureText(driver.ensureRegistered()),
                 QStringLiteral("Exception: usque.exe not found next to tavrine.exe"));
    }

    void searchPathFallbackIsUsedAndRemembered()
    {
        QTemporaryDir emptyFolder;
        QTemporaryDir pathFolder;
        const auto onPath = QDir(pathFolder.path()).filePath(tavrine::platform::tunnelClientFileName());
        // QFile::copy carries the permissions over, so the copy can be run.
        QVERIFY(QFile::copy(standinPath(), onPath));
        qputenv("PATH", QFile::encodeName(pathFolder.path()));
        UsqueService driver(nullptr, quickTiming(), emptyFolder.path());
        QCOMPARE(driver.findBinary(), std::optional<QString>(onPath));
        // PATH no longer leads to the client, so the same answer now can only be the remembered
        // one. The registration below starts from this state and depends on it.
        qputenv("PATH", "/nonexistent");
        QCOMPARE(driver.findBinary(), std::optional<QString>(onPath));
        // The client found that way is the one that runs.
        tavrine::test::waitFor(driver.ensureRegistered());
        QVERIFY(driver.hasIdentity());
    }
};

TAVRINE_TEST_MAIN(TestUsqueService, QCoreApplication)
#include "tst_usque_service.moc"
