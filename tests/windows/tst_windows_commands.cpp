// The Windows command paths (`where`, `tasklist`, `taskkill`, the user data folder) run on
// Linux against stand-in commands put first on PATH. Each stand-in records its argument
// list and answers with the output and exit code the test gives it.

#include "test_environment.h"
#include "wait_for.h"

#include "platform/windows_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace commands = tavrine::platform::windows_commands;

namespace {

// One shell script serves as all three commands; what it does is read from files beside it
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

const QStringList kCommandNames{QStringLiteral("where"), QStringLiteral("tasklist"), QStringLiteral("taskkill")};

// In the data tables a null text stands for "absent"; an empty one is set but empty.
const QString kUnset;
const QString kEmpty = QStringLiteral("");

} // namespace

class TestWindowsCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_standins;
    QTemporaryDir m_emptyFolder;
    const QByteArray m_originalPath = qgetenv("PATH");
    const QByteArray m_originalLocalAppData = qgetenv("LOCALAPPDATA");
    const QByteArray m_originalUserProfile = qgetenv("USERPROFILE");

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

    static void setOrUnset(const char *variable, const QString &value)
    {
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value.toUtf8());
    }

    static void restore(const char *variable, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(kUnset.isNull() && !kEmpty.isNull() && kEmpty.isEmpty());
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
        restore("PATH", m_originalPath);
        restore("LOCALAPPDATA", m_originalLocalAppData);
        restore("USERPROFILE", m_originalUserProfile);
    }

    void commandLines_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("where usque.exe") << QStringLiteral("where") << QStringLiteral("usque.exe")
                                         << QStringList{QStringLiteral("usque.exe")};
        QTest::addRow("where warp-cli") << QStringLiteral("where") << QStringLiteral("warp-cli")
                                        << QStringList{QStringLiteral("warp-cli")};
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
        if (command == QLatin1String("where"))
            commands::where(name);
        else if (command == QLatin1String("tasklist"))
            commands::tasklistShows(name);
        else
            tavrine::test::waitFor(commands::taskkill(name));
        QCOMPARE(runsOf(command), QList<QStringList>{arguments});
    }

    void whereOutput_data()
    {
        QTest::addColumn<QByteArray>("standardOutput");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("crashes");
        QTest::addColumn<QString>("expected"); // null: not found

        QTest::addRow("one path, CRLF") << QByteArray("C:\\Program Files\\Tavrine\\usque.exe\r\n") << 0 << false
                                        << QStringLiteral("C:\\Program Files\\Tavrine\\usque.exe");
        QTest::addRow("first of several paths")
            << QByteArray("C:\\Tools\\usque.exe\r\nC:\\Other\\usque.exe\r\n") << 0 << false
            << QStringLiteral("C:\\Tools\\usque.exe");
        QTest::addRow("blank and space-only lines first")
            << QByteArray("\r\n \t \r\n\r\n   C:\\Tools\\usque.exe  \r\nC:\\Other\\usque.exe\r\n") << 0 << false
            << QStringLiteral("C:\\Tools\\usque.exe");
        QTest::addRow("no final line end") << QByteArray("C:\\Tools\\usque.exe") << 0 << false
                                           << QStringLiteral("C:\\Tools\\usque.exe");
        QTest::addRow("non-ASCII path, UTF-8")
            << QStringLiteral(u"C:\\Users\\Zoë Ångström\\Программы\\usque.exe\r\n").toUtf8() << 0 << false
            << QStringLiteral(u"C:\\Users\\Zoë Ångström\\Программы\\usque.exe");
        QTest::addRow("exit code 1") << QByteArray("INFO: Could not find files for the given pattern(s).\r\n") << 1
                                     << false << kUnset;
        QTest::addRow("exit code 1 with a path printed") << QByteArray("C:\\Tools\\usque.exe\r\n") << 1 << false
                                                         << kUnset;
        QTest::addRow("exit code 0, only blank lines") << QByteArray("\r\n  \r\n") << 0 << false << kUnset;
        QTest::addRow("exit code 0, no output") << QByteArray() << 0 << false << kUnset;
        QTest::addRow("killed after printing a path") << QByteArray("C:\\Tools\\usque.exe\r\n") << 0 << true
                                                      << kUnset;
    }

    void whereOutput()
    {
        QFETCH(QByteArray, standardOutput);
        QFETCH(int, exitCode);
        QFETCH(bool, crashes);
        QFETCH(QString, expected);
        setAnswer(QStringLiteral("where"), standardOutput, exitCode);
        if (crashes)
            writeStateFile(QStringLiteral("where"), "crash", {});
        const auto found = commands::where(QStringLiteral("usque.exe"));
        QCOMPARE(found.has_value(), !expected.isNull());
        if (found)
            QCOMPARE(*found, expected);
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

    // Not on the search path: `where` finds nothing, `tasklist` shows nothing, `taskkill`
    // is passed over; and each says so at once instead of waiting out the command time limit.
    void commandThatCannotRun()
    {
        QFETCH(QString, command);
        qputenv("PATH", QFile::encodeName(m_emptyFolder.path()));
        QElapsedTimer clock;
        clock.start();
        if (command == QLatin1String("where"))
            QVERIFY(!commands::where(QStringLiteral("usque.exe")));
        else if (command == QLatin1String("tasklist"))
            QVERIFY(!commands::tasklistShows(QStringLiteral("usque.exe")));
        else
            tavrine::test::waitFor(commands::taskkill(QStringLiteral("usque.exe")));
        const auto elapsed = std::chrono::milliseconds(clock.elapsed());
        QVERIFY(runsOf(command).isEmpty());
        QVERIFY2(elapsed < kPromptFailureLimit, qPrintable(QStringLiteral("took %1 ms").arg(elapsed.count())));
    }

    void userDataFolderChoice_data()
    {
        QTest::addColumn<QString>("localAppData");
        QTest::addColumn<QString>("userProfile");
        QTest::addColumn<QString>("expected"); // null: the working folder

        const auto local = QStringLiteral("C:\\Users\\Kim\\AppData\\Local");
        const auto profile = QStringLiteral("C:\\Users\\Kim");
        QTest::addRow("LOCALAPPDATA first") << local << profile << local;
        QTest::addRow("USERPROFILE without LOCALAPPDATA") << kUnset << profile << profile;
        QTest::addRow("empty LOCALAPPDATA counts as unset") << kEmpty << profile << profile;
        QTest::addRow("working folder without either") << kUnset << kUnset << kUnset;
        QTest::addRow("working folder when both are empty") << kEmpty << kEmpty << kUnset;
        QTest::addRow("non-ASCII LOCALAPPDATA") << QStringLiteral(u"C:\\Users\\Zoë\\AppData\\Local") << kUnset
                                                << QStringLiteral(u"C:\\Users\\Zoë\\AppData\\Local");
    }

    void userDataFolderChoice()
    {
        QFETCH(QString, localAppData);
        QFETCH(QString, userProfile);
        QFETCH(QString, expected);
        setOrUnset("LOCALAPPDATA", localAppData);
        setOrUnset("USERPROFILE", userProfile);
        QCOMPARE(commands::localAppDataBase(), expected.isNull() ? QDir::currentPath() : expected);
    }
};

TAVRINE_TEST_MAIN(TestWindowsCommands, QCoreApplication)

#include "tst_windows_commands.moc"
