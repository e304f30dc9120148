// The Windows command paths (`tasklist`, `taskkill`) run on Linux against stand-in commands
// put first on PATH. Each stand-in records its argument
// list and answers with the output and exit code the test gives it.

#include "test_environment.h"
#include "wait_for.h"

#include "platform/windows_commands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace commands = tavrine::platform::windows_commands;

namespace {

// One shell script serves as both commands; what it does is read from files beside it
// named after the command: <name>.stdout (printed), <name>.exit (exit code), <name>.pause
// (seconds to take before ending), <name>.crash (dies by a signal instead of exiting).
// After its output and pause it appends its argument list to <name>.args, each argument
// NUL-terminated, one line a run: a complete line means the command has (all but) ended.
constexpr auto kStandinScript = R"sh(#!/bin/sh
PATH=/usr/bin:/bin
state=${0%/*}
name=${0##*/}
[ -f "$state/$name.stdout" ] && cat "$state/$name.stdout"
[ -f "$state/$name.pause" ] && sleep "$(cat "$state/$name.pause")"
{ printf '%s\0' "$@"; printf '\n'; } >>"$state/$name.args"
[ -f "$state/$name.crash" ] && kill -KILL $$
exit "$(cat "$state/$name.exit" 2>/dev/null || echo 0)"
)sh";

// A command that cannot start fails within milliseconds; this leaves room for a busy machine
// and stays far below the 30 s limit a command may run.
constexpr std::chrono::milliseconds kPromptFailureLimit{5000};

// Long enough that a caller that did not wait for the command would see no argument line.
constexpr auto kSlowCommandPauseSeconds = "0.5";

const QStringList kCommandNames{QStringLiteral("tasklist"), QStringLiteral("taskkill")};

} // namespace

class TestWindowsCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_standins;
    QTemporaryDir m_emptyFolder;
    const QByteArray m_originalPath = qgetenv("PATH");

    QString statePath(const QString &command, const char *suffix) const
    {
        return m_standins.filePath(command + QLatin1Char('.') + QLatin1String(suffix));
    }

    void setAnswer(const QString &command, const QByteArray &standardOutput, int exitCode)
    {
        writeStateFile(command, "stdout", standardOutput);
        writeStateFile(command, "exit", QByteArray::number(exitCode));
    }

    void writeStateFile(const QString &command, const char *suffix, const QByteArray &content)
    {
        QFile file(statePath(command, suffix));
        QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.fileName()));
        file.write(content);
    }

    // Every run of `command` so far, as its argument lists.
    QList<QStringList> runsOf(const QString &command) const
    {
        QList<QStringList> runs;
        QFile log(statePath(command, "args"));
        if (!log.open(QIODevice::ReadOnly))
            return runs;
        auto lines = log.readAll().split('\n');
        lines.removeLast(); // what follows the last line end: nothing, or an unfinished run
        for (const auto &line : lines) {
            QStringList arguments;
            auto parts = line.split('\0');
            parts.removeLast(); // each argument ends with a NUL
            for (const auto &part : parts)
                arguments.append(QString::fromUtf8(part));
            runs.append(arguments);
        }
        return runs;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_standins.isValid());
        QVERIFY(m_emptyFolder.isValid());
        for (const auto &name : kCommandNames) {
            QFile script(m_standins.filePath(name));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(kStandinScript);
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    void init()
    {
        for (const auto &name : kCommandNames) {
            for (const char *suffix : {"stdout", "exit", "pause", "crash", "args"})
                QFile::remove(statePath(name, suffix));
        }
        qputenv("PATH", QFile::encodeName(m_standins.path()) + ':' + m_originalPath);
    }

    void cleanup()
    {
        qputenv("PATH", m_originalPath);
    }

    void commandLines_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("tasklist filtered by image, no header")
            << QStringLiteral("tasklist") << QStringLiteral("usque.exe")
            << QStringList{QStringLiteral("/FI"), QStringLiteral("IMAGENAME eq usque.exe"), QStringLiteral("/NH")};
        QTest::addRow("taskkill by image, forced")
            << QStringLiteral("taskkill") << QStringLiteral("usque.exe")
            << QStringList{QStringLiteral("/IM"), QStringLiteral("usque.exe"), QStringLiteral("/F")};
    }

    void commandLines()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        if (command == QLatin1String("tasklist"))
            commands::tasklistShows(name);
        else
            tavrine::test::waitFor(commands::taskkill(name));
        QCOMPARE(runsOf(command), QList<QStringList>{arguments});
    }

    void tasklistOutput_data()
    {
        QTest::addColumn<QByteArray>("standardOutput");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("running");

        QTest::addRow("one client") << QByteArray("\r\nusque.exe                     4242 Console                    1"
                                                  "     12,345 K\r\n")
                                    << 0 << true;
        QTest::addRow("two clients")
            << QByteArray("\r\nusque.exe                     4242 Console                    1     12,345 K\r\n"
                          "usque.exe                     4343 Services                   0      9,876 K\r\n")
            << 0 << true;
        QTest::addRow("named anywhere in the output") << QByteArray("something else\r\n... usque.exe ...") << 0
                                                      << true;
        QTest::addRow("exit code ignored") << QByteArray("usque.exe  4242 Console  1  12,345 K\r\n") << 1 << true;
        QTest::addRow("no tasks") << QByteArray("INFO: No tasks are running which match the specified criteria.\r\n")
                                  << 0 << false;
        QTest::addRow("another image only")
            << QByteArray("\r\nusque-helper.exe              4242 Console                    1     12,345 K\r\n") << 0
            << false;
        QTest::addRow("no output") << QByteArray() << 0 << false;
    }

    void tasklistOutput()
    {
        QFETCH(QByteArray, standardOutput);
        QFETCH(int, exitCode);
        QFETCH(bool, running);
        setAnswer(QStringLiteral("tasklist"), standardOutput, exitCode);
        QCOMPARE(commands::tasklistShows(QStringLiteral("usque.exe")), running);
    }

    void taskkillOutcomeIgnored_data()
    {
        QTest::addColumn<QByteArray>("standardOutput");
        QTest::addColumn<int>("exitCode");
        QTest::addRow("killed") << QByteArray("SUCCESS: The process \"usque.exe\" with PID 4242 has been terminated.\r\n")
                                << 0;
        QTest::addRow("nothing to kill") << QByteArray("ERROR: The process \"usque.exe\" not found.\r\n") << 128;
    }

    // It completes whatever taskkill says, and only once taskkill has ended.
    void taskkillOutcomeIgnored()
    {
        QFETCH(QByteArray, standardOutput);
        QFETCH(int, exitCode);
        setAnswer(QStringLiteral("taskkill"), standardOutput, exitCode);
        writeStateFile(QStringLiteral("taskkill"), "pause", kSlowCommandPauseSeconds);
        tavrine::test::waitFor(commands::taskkill(QStringLiteral("usque.exe")));
        QCOMPARE(runsOf(QStringLiteral("taskkill")).size(), 1);
    }

    void commandThatCannotRun_data()
    {
        QTest::addColumn<QString>("command");
        for (const auto &name : kCommandNames)
            QTest::addRow("%s", qPrintable(name)) << name;
    }

    // Not on the search path: `tasklist` shows nothing, `taskkill` is passed over; and each says so at once instead of waiting out the command time limit.
    void commandThatCannotRun()
    {
        QFETCH(QString, command);
        qputenv("PATH", QFile::encodeName(m_emptyFolder.path()));
        QElapsedTimer clock;
        clock.start();
        if (command == QLatin1String("tasklist"))
            QVERIFY(!commands::tasklistShows(QStringLiteral("usque.exe")));
        else
            tavrine::test::waitFor(commands::taskkill(QStringLiteral("usque.exe")));
        const auto elapsed = std::chrono::milliseconds(clock.elapsed());
        QVERIFY(runsOf(command).isEmpty());
        QVERIFY2(elapsed < kPromptFailureLimit, qPrintable(QStringLiteral("took %1 ms").arg(elapsed.count())));
    }
};

TAVRINE_TEST_MAIN(TestWindowsCommands, QCoreApplication)

#include "tst_windows_commands.moc"
