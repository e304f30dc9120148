// Telling our own processes apart: a process is its pid and its start time, so a recycled pid,
// an ended process or a zombie is never taken for the one we started.

#include "test_environment.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using tavrine::platform::ProcessIdentity;

class TestProcessIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describesALiveProcess()
    {
        QProcess sleeper;
        const auto sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        sleeper.start(sleep, {QStringLiteral("30")});
        QVERIFY(sleeper.waitForStarted());
        const auto details = tavrine::platform::processDetails(sleeper.processId());
        QVERIFY(details);
        QCOMPARE(details->identity.pid, sleeper.processId());
        QVERIFY(details->identity.startTime > 0);
        QCOMPARE(details->executablePath, QFileInfo(sleep).canonicalFilePath());
        QCOMPARE(details->arguments, QStringList{QStringLiteral("30")});
        QVERIFY(tavrine::platform::isProcessAlive(details->identity));

        // Another start time is another process: never signalled.
        auto other = details->identity;
        other.startTime += 1;
        QVERIFY(!tavrine::platform::isProcessAlive(other));
        QVERIFY(!tavrine::platform::requestProcessStop(other));
        QVERIFY(!tavrine::platform::killProcess(other));
        QCOMPARE(sleeper.state(), QProcess::Running);

        QVERIFY(tavrine::platform::requestProcessStop(details->identity));
        QVERIFY(sleeper.waitForFinished(5000));
        QCOMPARE(sleeper.exitStatus(), QProcess::CrashExit); // ended by the signal
        QVERIFY(!tavrine::platform::isProcessAlive(details->identity));
        QVERIFY(!tavrine::platform::processDetails(details->identity.pid));
        QVERIFY(!tavrine::platform::killProcess(details->identity));
    }

    void zombieCountsAsGone()
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        QVERIFY(child > 0);
        // Ended but not yet reaped: only its exit status is left.
        QTRY_VERIFY(!tavrine::platform::processDetails(child));
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
    }

    void nothingForNoProcess()
    {
        QVERIFY(!tavrine::platform::processDetails(0));
        QVERIFY(!tavrine::platform::processDetails(-1));
        QVERIFY(!tavrine::platform::isProcessAlive(ProcessIdentity{}));
        QVERIFY(!tavrine::platform::killProcess(ProcessIdentity{}));
    }
};

TAVRINE_TEST_MAIN(TestProcessIdentity, QCoreApplication)
#include "tst_process_identity.moc"
