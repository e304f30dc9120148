// The privileged helper as a program: a command line it refuses ends at once with exit code 2,
// the reason and the usage, before anything is done; run without root it does nothing at all.
// Its polkit action lets the active local session use it unasked and names its installed path.

#include "helper_command.h"
#include "reachable_copy.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

// Long enough for the helper to start and refuse; it does no work when it refuses.
constexpr int kHelperRunMs = 10000;
constexpr uid_t kNobody = 65534;

struct HelperRun
{
    int exitCode = -1;
    QString standardError;
};

HelperRun runHelper(const QStringList &arguments, bool asNobody = false)
{
    // Another user cannot be assumed to reach the build tree.
    const tavrine::test::ReachableCopy program(QStringLiteral(TAVRINE_FIREWALL_HELPER_EXE));
    if (program.path().isEmpty())
        return {-2, QStringLiteral("the helper could not be copied where everyone can reach it")};
    QProcess helper;
    if (asNobody) {
        helper.setChildProcessModifier([] {
            // Between fork and exec: async-signal-safe calls only.
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(127);
        });
    }
    helper.start(program.path(), arguments);
    if (!helper.waitForFinished(kHelperRunMs))
        return {};
    return {helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1,
            QString::fromUtf8(helper.readAllStandardError())};
}

} // namespace

class TestFirewallHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::addRow("none") << QStringList{} << "no command";
        QTest::addRow("flush") << QStringList{"flush"} << "unknown command \"flush\"";
        QTest::addRow("rule text") << QStringList{"block", "--rules", "flush ruleset"} << "unknown option \"--rules\"";
        QTest::addRow("quote in tunnel")
            << QStringList{"block", "--tunnel", "t\"0"} << "an interface name holds only";
        QTest::addRow("no single peer") << QStringList{"block", "--peer", "0.0.0.0"} << "\"0.0.0.0\" names no single peer";
        QTest::addRow("pid of init") << QStringList{"enroll", "1"} << "\"1\" is not a process id";
        QTest::addRow("path for dns") << QStringList{"dns-set", "../etc"} << "an interface name holds only";
        QTest::addRow("extra word") << QStringList{"status", "--all"} << "status takes no arguments";
    }

    void refusedCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const auto run = runHelper(arguments);
        QCOMPARE(run.exitCode, tavrine::firewall::kHelperUsage);
        QVERIFY2(run.standardError.startsWith(QStringLiteral("tavrine-firewall-helper: ") + reason),
                 qPrintable(run.standardError));
        QVERIFY(run.standardError.contains(QLatin1String("usage: tavrine-firewall-helper block")));
    }

    void withoutRootItDoesNothing()
    {
        if (::geteuid() != 0)
            QSKIP("becoming another user needs root; the test runs as an ordinary user here");
        const auto run = runHelper({QStringLiteral("lift")}, true);
        QCOMPARE(run.exitCode, tavrine::firewall::kHelperFailed);
        QVERIFY2(run.standardError.contains(QLatin1String("needs root")), qPrintable(run.standardError));
    }

    void policyLetsTheActiveSessionRunTheInstalledHelper()
    {
        QFile policy(QStringLiteral(TAVRINE_FIREWALL_POLICY_FILE));
        QVERIFY(policy.open(QIODevice::ReadOnly));
        const auto text = QString::fromUtf8(policy.readAll());
        QVERIFY(text.contains(QLatin1String("<action id=\"org.tavrine.vpn.firewall\">")));
        QVERIFY(text.contains(QLatin1String("<allow_active>yes</allow_active>")));
        QVERIFY(text.contains(QLatin1String("<allow_any>auth_admin</allow_any>")));
        QVERIFY(text.contains(QLatin1String("<allow_inactive>auth_admin</allow_inactive>")));
        QVERIFY(text.contains(QStringLiteral("<annotate key=\"org.freedesktop.policykit.exec.path\">%1</annotate>")
                                  .arg(QLatin1String(TAVRINE_FIREWALL_HELPER_INSTALLED))));
        QVERIFY(QLatin1String(TAVRINE_FIREWALL_HELPER_INSTALLED).startsWith(QLatin1Char('/')));
    }
};

QTEST_GUILESS_MAIN(TestFirewallHelper)
#include "tst_firewall_helper.moc"
