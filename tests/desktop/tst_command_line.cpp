// The command line against a running instance: the real `tavrine` program as a child process
// talks to this test's application (the real root and services, the sandbox backend, the
// stand-in tunnel client) through the instance's per-user socket. Also: no instance running,
// wrong usage, a second launch handing over to the first, and a peer of another user turned
// away (as root).

#include "screen_fixture.h"

#include "main/desktop_session.h"
#include "platform/instance_socket.h"
#include "platform/launch_at_login.h"
#include "services/core/preferences.h"
#include "services/desktop/instance_commands.h"
#include "services/desktop/instance_server.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// A command that does not wait for the tunnel answers at once; Qt's start-up is the cost.
constexpr int kQuickCommandMs = 15000;

QCoro::Task<QJsonObject> okReply()
{
    co_return QJsonObject{{QStringLiteral("ok"), true}};
}

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void noInstanceMeansAClearMessageAndNoWindow();
    void wrongUsage_data();
    void wrongUsage();
    void humanOutputInTheUsersLanguage();
    void signedOutCommandsChangeNothing();
    void connectSwitchAndDisconnect();
    void secondLaunchBringsTheWindowForward();
    void peerOfAnotherUserIsRefused();
    void uninstallerRemovesLaunchAtLogin();

private:
    // Runs `tavrine <arguments>` with this test's runtime folder, the event loop turning.
    Run run(const QStringList &arguments, int timeoutMs = kQuickCommandMs, const QString &runtimeDir = {});
    bool startInstance(ScreenOptions options);

    QTemporaryDir m_runtimeDir;
    std::unique_ptr<ScreenFixture> m_screen;
    std::unique_ptr<DesktopSession> m_session;
};

void CommandLineTest::initTestCase()
{
    AppTheme::installFonts();
    // This test's own runtime folder: its instance and its commands meet there and nowhere else.
    QVERIFY(m_runtimeDir.isValid());
    QFile::setPermissions(m_runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeDir.path()));
}

void CommandLineTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void CommandLineTest::cleanup()
{
    m_session.reset();
    m_screen.reset();
}

bool CommandLineTest::startInstance(ScreenOptions options)
{
    m_screen = std::make_unique<ScreenFixture>(std::move(options));
    if (!m_screen->start())
        return false;
    DesktopSessionOptions session;
    session.tray.available = false;
    m_session = std::make_unique<DesktopSession>(m_screen->app(), m_screen->window(), session);
    // The commands settle on the stand-in client's shortened start; no need for the full wait.
    if (!m_session->start())
        return false;
    return m_session->instanceServer()->isListening();
}

Run CommandLineTest::run(const QStringList &arguments, int timeoutMs, const QString &runtimeDir)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.isEmpty() ? m_runtimeDir.path() : runtimeDir);
    // A window system that does not exist: a command that tried to open a window would fail.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A system bus that does not exist: no system service on this machine answers in its place.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QStringLiteral("unix:path=%1/no-system-bus").arg(m_runtimeDir.path()));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAVRINE_EXE), arguments);
    Run result;
    if (!process.waitForStarted(timeoutMs))
        return result;
    // The instance answers from this process's event loop: turn it while the child waits.
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void CommandLineTest::noInstanceMeansAClearMessageAndNoWindow()
{
    QTemporaryDir empty;
    const auto plain = run({QStringLiteral("status")}, kQuickCommandMs, empty.path());
    QCOMPARE(plain.exitCode, 5);
    QCOMPARE(plain.out, QString());
    // Without a window the command asks the system service, which this test does not run.
#ifdef Q_OS_WIN
    QCOMPARE(plain.err, QStringLiteral("tavrine: The Tavrine VPN service is not running. Start the “Tavrine VPN” "
                                       "service in Services.\n"));
#else
    QCOMPARE(plain.err, QStringLiteral("tavrine: The Tavrine VPN service is not running. Start it with "
                                       "“sudo systemctl start tavrine”.\n"));
#endif

    const auto json = run({QStringLiteral("connect"), QStringLiteral("--json")}, kQuickCommandMs, empty.path());
    QCOMPARE(json.exitCode, 5);
    const auto reply = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(reply.value(QStringLiteral("ok")).toBool(true), false);
    QCOMPARE(reply.value(QStringLiteral("reason")).toString(), QStringLiteral("not-running"));
    // Asking made nothing in the runtime folder: no instance was started by the command.
    QVERIFY(QDir(empty.path()).isEmpty());
}

void CommandLineTest::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addRow("unknown command") << QStringList{QStringLiteral("frobnicate")}
                                     << QStringLiteral("tavrine: unknown command \"frobnicate\"\n");
    QTest::addRow("status with an argument") << QStringList{QStringLiteral("status"), QStringLiteral("now")}
                                             << QStringLiteral("tavrine: too many arguments for \"status\"\n");
    QTest::addRow("connect with two") << QStringList{QStringLiteral("connect"), QStringLiteral("a"), QStringLiteral("b")}
                                      << QStringLiteral("tavrine: too many arguments for \"connect\"\n");
    QTest::addRow("unknown option") << QStringList{QStringLiteral("status"), QStringLiteral("--jsn")}
                                    << QStringLiteral("tavrine: Unknown option 'jsn'.\n");
}

void CommandLineTest::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const auto result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, message + QStringLiteral("See \"tavrine --help\".\n"));
}

// What the command line prints for people is in the language chosen in Settings (or the
// system's); the JSON answer for scripts keeps its English reason.
void CommandLineTest::humanOutputInTheUsersLanguage()
{
    Preferences().setText(QStringLiteral("language"), QStringLiteral("de"));
    const auto restore = qScopeGuard([] { Preferences().remove(QStringLiteral("language")); });
    QTemporaryDir empty;
    const auto plain = run({QStringLiteral("status")}, kQuickCommandMs, empty.path());
    QCOMPARE(plain.exitCode, 5);
#ifdef Q_OS_WIN
    QCOMPARE(plain.err, QStringLiteral("tavrine: Tavrine VPN läuft nicht. Starten Sie es zuerst; Befehle wenden sich "
                                       "an die laufende App.\n"));
#else
    QCOMPARE(plain.err, QStringLiteral("tavrine: Der Dienst von Tavrine VPN läuft nicht. Starten Sie ihn mit "
                                       "„sudo systemctl start tavrine“.\n"));
#endif
    const auto usage = run({QStringLiteral("frobnicate")});
    QCOMPARE(usage.err, QStringLiteral("tavrine: unbekannter Befehl „frobnicate“\nSiehe „tavrine --help“.\n"));
    const auto help = run({QStringLiteral("--help")});
    QVERIFY2(help.out.contains(QStringLiteral("Ohne Befehl öffnet sich das Fenster")), qPrintable(help.out));
    QVERIFY(help.out.contains(QStringLiteral("  5  Tavrine VPN läuft nicht")));
    QVERIFY2(help.out.contains(QStringLiteral("Den Eintrag „Beim Anmelden starten“ aller Benutzer")), qPrintable(help.out));
    const auto json = run({QStringLiteral("status"), QStringLiteral("--json")}, kQuickCommandMs, empty.path());
    QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("reason")).toString(),
             QStringLiteral("not-running"));
}

// Signed out: the status says so, a connect is refused before anything starts, and the
// locations are listed with the selected one marked.
void CommandLineTest::signedOutCommandsChangeNothing()
{
    QVERIFY(startInstance({Backend::Sandbox, false, {}, {}}));
    QTRY_COMPARE(m_screen->vpn().servers().size(), 6);

    const auto status = run({QStringLiteral("status")});
    QCOMPARE(status.exitCode, 3);
    QCOMPARE(status.out, QStringLiteral("Disconnected. Not signed in.\n"));

    const auto connect = run({QStringLiteral("connect"), QStringLiteral("sbx-nairobi")});
    QCOMPARE(connect.exitCode, 1);
    QCOMPARE(connect.err, QStringLiteral("tavrine: Not signed in. Open Tavrine VPN and sign in first.\n"));
    QCOMPARE(m_screen->vpn().state(), VPNState::disconnected);
    QCOMPARE(m_screen->vpn().selectedServerId(), QStringLiteral("sbx-reykjavik"));
    QCOMPARE(m_screen->clientRuns(), 0);

    const auto locations = run({QStringLiteral("locations")});
    QCOMPARE(locations.exitCode, 0);
    const auto lines = locations.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.first(), QStringLiteral("* sbx-reykjavik     IS  Sandbox Reykjavik"));
    QCOMPARE(lines.at(2), QStringLiteral("  sbx-nairobi       KE  Sandbox Nairobi"));

    const auto json = run({QStringLiteral("--json"), QStringLiteral("locations")});
    QCOMPARE(json.exitCode, 0);
    const auto list = QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("locations")).toArray();
    QCOMPARE(list.size(), 6);
    QCOMPARE(list.at(5).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("sbx-auckland"));
    QCOMPARE(list.at(0).toObject().value(QStringLiteral("selected")).toBool(), true);
}

// Signed in: an unknown location changes nothing; connect, connect elsewhere while up (the
// controller switches), status in both forms, disconnect.
void CommandLineTest::connectSwitchAndDisconnect()
{
    QVERIFY(startInstance({Backend::Sandbox, true, {}, {}}));
    QTRY_COMPARE(m_screen->vpn().servers().size(), 6);
    QVERIFY(m_screen->vpn().isSignedIn());

    const auto unknown = run({QStringLiteral("connect"), QStringLiteral("atlantis")});
    QCOMPARE(unknown.exitCode, 1);
    QCOMPARE(unknown.err,
             QStringLiteral("tavrine: Unknown location \"atlantis\". \"tavrine locations\" lists them.\n"));
    QCOMPARE(m_screen->vpn().state(), VPNState::disconnected);
    QCOMPARE(m_screen->vpn().selectedServerId(), QStringLiteral("sbx-reykjavik"));

    const auto connect = run({QStringLiteral("connect"), QStringLiteral("sbx-nairobi")}, kConnectMs);
    QCOMPARE(connect.exitCode, 0);
    QVERIFY2(connect.out.startsWith(QStringLiteral("Connected to Sandbox Nairobi (sbx-nairobi) for 00:00:0")),
             qPrintable(connect.out));
    QCOMPARE(m_screen->vpn().state(), VPNState::connected);
    QCOMPARE(m_screen->vpn().selectedServerId(), QStringLiteral("sbx-nairobi"));

    const auto status = run({QStringLiteral("status"), QStringLiteral("--json")});
    QCOMPARE(status.exitCode, 0);
    const auto reply = QJsonDocument::fromJson(status.out.toUtf8()).object();
    QCOMPARE(reply.value(QStringLiteral("state")).toString(), QStringLiteral("connected"));
    QCOMPARE(reply.value(QStringLiteral("location")).toObject().value(QStringLiteral("countryCode")).toString(),
             QStringLiteral("KE"));
    QVERIFY(reply.value(QStringLiteral("stats")).toObject().contains(QStringLiteral("bytesReceived")));

    StateRecorder states(m_screen->vpn());
    const auto moved = run({QStringLiteral("connect"), QStringLiteral("sbx-auckland")}, 2 * kConnectMs);
    QCOMPARE(moved.exitCode, 0);
    QVERIFY2(moved.out.startsWith(QStringLiteral("Connected to Sandbox Auckland (sbx-auckland)")), qPrintable(moved.out));
    QCOMPARE(states.states(), (QList<VPNState>{VPNState::connected, VPNState::disconnecting, VPNState::disconnected,
                                               VPNState::connecting, VPNState::connected}));

    // Already there: nothing is torn down.
    const auto again = run({QStringLiteral("connect")});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(m_screen->clientRuns(), 2);

    const auto disconnect = run({QStringLiteral("disconnect")}, kConnectMs);
    QCOMPARE(disconnect.exitCode, 0);
    QCOMPARE(disconnect.out, QStringLiteral("Disconnected. Location: Sandbox Auckland (sbx-auckland)\n"));
    QCOMPARE(m_screen->vpn().state(), VPNState::disconnected);
    QCOMPARE(run({QStringLiteral("status")}).exitCode, 3);
}

// A launch without a command finds the instance, asks it for its window and ends.
void CommandLineTest::secondLaunchBringsTheWindowForward()
{
    QVERIFY(startInstance({Backend::Unreachable, false, {}, {}}));
    m_screen->window()->hide();

    QProcess second;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(TAVRINE_EXE), QStringList{});
    QVERIFY(second.waitForStarted());
    QVERIFY(QTest::qWaitFor([&second] { return second.state() == QProcess::NotRunning; }, kQuickCommandMs));
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY(m_screen->window()->isVisible());
}

// A process of another user that reaches the socket (here through a folder opened to it on
// purpose) is dropped before its request is read; the same request from this user is answered.
void CommandLineTest::peerOfAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("Needs root to run a process as another user (nobody); CI runs this as root.");
    const auto setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const auto perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    QVERIFY2(!setpriv.isEmpty() && !perl.isEmpty(), "setpriv (util-linux) and perl are part of every Debian system");

    QTemporaryDir open(QStringLiteral("/tmp/tavrine-peer-XXXXXX"));
    QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0711) == 0);
    int requests = 0;
    InstanceServer server([&requests](QJsonObject) {
        ++requests;
        return okReply();
    });
    const auto name = open.filePath(QStringLiteral("instance"));
    QVERIFY(server.listen(name));
    QVERIFY(::chmod(QFile::encodeName(name).constData(), 0777) == 0);
    QSignalSpy refused(&server, &InstanceServer::peerRefused);

    // One request line, then whatever comes back: a reply line, or the connection closed.
    const QString peer = QStringLiteral(
        "use IO::Socket::UNIX; my $s = IO::Socket::UNIX->new(Peer => $ARGV[0]) or die \"connect: $!\\n\";"
        "print $s qq({\"command\":\"status\"}\\n); my $l = <$s>; print defined $l ? \"reply $l\" : \"closed\\n\";");
    const auto ask = [&](const QStringList &prefix) {
        QProcess process;
        process.start(prefix.isEmpty() ? perl : prefix.first(),
                      (prefix.isEmpty() ? QStringList{} : prefix.mid(1) + QStringList{perl})
                          + QStringList{QStringLiteral("-e"), peer, name});
        process.waitForStarted();
        (void)QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, kQuickCommandMs);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    };

    const auto asNobody = ask({setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups")});
    QCOMPARE(asNobody, QStringLiteral("closed"));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(requests, 0);

    const auto asThisUser = ask({});
    QCOMPARE(asThisUser, QStringLiteral("reply {\"ok\":true}"));
    QCOMPARE(requests, 1);
}

void CommandLineTest::uninstallerRemovesLaunchAtLogin()
{
    // The switch the uninstaller runs, in a configuration home of its own; no window opens.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QVERIFY(platform::setLaunchAtLogin(true, QStringLiteral("/opt/tavrine/bin/tavrine")));
    QVERIFY(platform::launchAtLoginEnabled());
    const auto result = run({QStringLiteral("--remove-launch-at-login")});
    const bool gone = !QFileInfo::exists(platform::launchAtLoginLocation());
    qputenv("XDG_CONFIG_HOME", before);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("No Launch at Login entry of Tavrine VPN is left.\n"));
    QVERIFY(gone);
}

TAVRINE_TEST_MAIN(CommandLineTest, QApplication)

#include "tst_command_line.moc"
