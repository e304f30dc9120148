// The tray icon, its menu and the notifications, through their Qt objects: the offscreen
// platform has no tray, so the test says there is one (or none) and reads what would be shown.
// The whole application runs behind it (real root and services, the stand-in tunnel client).
// Saves the menu in each state and the icons as PNG files in <build>/tests/desktop/screenshots.

#include "screen_fixture.h"

#include "main/desktop_session.h"
#include "main/tray_controller.h"
#include "main/tray_presentation.h"
#include "services/language/language_service.h"
#include "services/updates/update_service.h"
#include "theme/app_theme.h"
#include "widgets/app_mark_icon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSettings>

using namespace tavrine;
using namespace tavrine::test;

namespace {

struct Message
{
    QString title;
    QString text;
};

// Far longer than a close takes; only a close that does not quit lets it run out.
constexpr int kQuitGuardMs = 10000;
// The kill switch monitor looks this often here; the controller's own tests run it at its
// product period.
constexpr auto kQuickMonitorInterval = std::chrono::milliseconds(300);
// From the client's end to the controller's report: the monitor's look, and a restart's grace.
constexpr int kLossNoticedMs = 20000;

QColor centreOf(const QIcon &icon)
{
    const auto image = icon.pixmap(64).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TrayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void presentationOfEveryState_data();
    void presentationOfEveryState();
    void menuAndIconFollowTheConnection();
    void closingWhileConnectedKeepsRunningInTheTray();
    void closingWhileDisconnectedQuits();
    void withoutATrayClosingQuits();
    void lostTunnelIsNotified_data();
    void lostTunnelIsNotified();
    void updateFoundWhileHiddenIsNotified();

private:
    bool start(ScreenOptions options, bool trayAvailable);
    QAction *action(const char *name) const
    {
        return m_session->tray()->menu().findChild<QAction *>(QString::fromLatin1(name));
    }
    void saveMenu(const QString &name) const;

    QTemporaryDir m_runtimeDir;
    std::unique_ptr<ScreenFixture> m_screen;
    std::unique_ptr<DesktopSession> m_session;
    QList<Message> m_messages;
    int m_quits = 0;
};

void TrayTest::initTestCase()
{
    AppTheme::installFonts();
    QFile::setPermissions(m_runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeDir.path()));
}

void TrayTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    m_messages.clear();
    m_quits = 0;
}

void TrayTest::cleanup()
{
    m_session.reset();
    m_screen.reset();
}

bool TrayTest::start(ScreenOptions options, bool trayAvailable)
{
    m_screen = std::make_unique<ScreenFixture>(std::move(options));
    if (!m_screen->start())
        return false;
    DesktopSessionOptions session;
    session.tray.available = trayAvailable;
    session.tray.quit = [this] { ++m_quits; };
    m_session = std::make_unique<DesktopSession>(m_screen->app(), m_screen->window(), session);
    if (!m_session->start())
        return false;
    connect(m_session->tray(), &TrayController::messageShown, this,
            [this](const QString &title, const QString &text) { m_messages.append({title, text}); });
    return true;
}

void TrayTest::saveMenu(const QString &name) const
{
    auto &menu = m_session->tray()->menu();
    menu.adjustSize();
    menu.ensurePolished();
    saveScreenshot(menu.grab().toImage(), name);
}

void TrayTest::presentationOfEveryState_data()
{
    QTest::addColumn<VPNState>("state");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<QColor>("dot");
    QTest::addColumn<QString>("stateLine");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<bool>("toggleEnabled");

    QTest::addRow("connected") << VPNState::connected << false << QColor(0x1C7A52) << "Connected" << "Disconnect" << true;
    QTest::addRow("connecting") << VPNState::connecting << false << QColor(0xD97706) << "Connecting" << "Connecting..."
                                << false;
    QTest::addRow("disconnecting") << VPNState::disconnecting << false << QColor(0x7E8A91) << "Disconnecting"
                                   << "Disconnecting..." << false;
    QTest::addRow("disconnected") << VPNState::disconnected << false << QColor(0x7E8A91) << "Disconnected" << "Connect"
                                  << true;
    QTest::addRow("error") << VPNState::error << false << QColor(0x7E8A91) << "Disconnected" << "Connect" << true;
    QTest::addRow("blocked") << VPNState::disconnected << true << QColor(0xDC2626)
                             << "Blocked: connection lost, kill switch active" << "Connect" << true;
}

void TrayTest::presentationOfEveryState()
{
    QFETCH(VPNState, state);
    QFETCH(bool, blocked);
    QFETCH(QColor, dot);
    QFETCH(QString, stateLine);
    QFETCH(QString, toggle);
    QFETCH(bool, toggleEnabled);
    const auto shown = presentTray({state, blocked, QStringLiteral("Sandbox Nairobi")});
    QCOMPARE(shown.dotColour, dot);
    QCOMPARE(shown.stateLine, stateLine);
    QCOMPARE(shown.toggleText, toggle);
    QCOMPARE(shown.toggleEnabled, toggleEnabled);
    QCOMPARE(shown.locationLine, QStringLiteral("Location: Sandbox Nairobi"));
    QCOMPARE(shown.toolTip, QStringLiteral("Tavrine VPN\n%1 · Sandbox Nairobi").arg(stateLine));
    QCOMPARE(presentTray({state, blocked, {}}).locationLine, QStringLiteral("Location: none selected"));
}

// Connect and Disconnect from the menu; the lines, the tooltip and the icon's dot follow.
void TrayTest::menuAndIconFollowTheConnection()
{
    QVERIFY(start({Backend::Unreachable, true, {}, {}}, true));
    auto *tray = m_session->tray();
    QVERIFY(tray->isActive());
    QCOMPARE(action("trayStateLine")->text(), QStringLiteral("Disconnected"));
    QVERIFY(!action("trayStateLine")->isEnabled());
    QCOMPARE(action("trayToggle")->text(), QStringLiteral("Connect"));
    QVERIFY(action("trayToggle")->isEnabled());
    const auto location = m_screen->vpn().selectedServer()->name;
    QCOMPARE(action("trayLocationLine")->text(), QStringLiteral("Location: ") + location);
    QCOMPARE(action("trayShow")->text(), QStringLiteral("Show Tavrine VPN"));
    QCOMPARE(action("trayQuit")->text(), QStringLiteral("Quit"));
    QCOMPARE(tray->icon().toolTip(), QStringLiteral("Tavrine VPN\nDisconnected · ") + location);
    COMPARE_COLOUR(centreOf(tray->icon().icon()), 0x7E8A91);
    saveMenu(QStringLiteral("tray-menu-disconnected"));

    action("trayToggle")->trigger();
    QCOMPARE(m_screen->vpn().state(), VPNState::connecting);
    QCOMPARE(action("trayToggle")->text(), QStringLiteral("Connecting..."));
    QVERIFY(!action("trayToggle")->isEnabled());
    COMPARE_COLOUR(centreOf(tray->icon().icon()), 0xD97706);
    saveMenu(QStringLiteral("tray-menu-connecting"));

    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    QCOMPARE(action("trayStateLine")->text(), QStringLiteral("Connected"));
    QCOMPARE(action("trayToggle")->text(), QStringLiteral("Disconnect"));
    QCOMPARE(tray->icon().toolTip(), QStringLiteral("Tavrine VPN\nConnected · ") + location);
    COMPARE_COLOUR(centreOf(tray->icon().icon()), 0x1C7A52);
    saveMenu(QStringLiteral("tray-menu-connected"));

    action("trayToggle")->trigger();
    TRY_STATE(*m_screen, VPNState::disconnected, kConnectMs);
    QCOMPARE(action("trayStateLine")->text(), QStringLiteral("Disconnected"));
    QVERIFY(m_messages.isEmpty()); // the user's own clicks are not notified

    // The menu and the tooltip follow the language chosen, at once.
    m_screen->app().language().setChoice(QStringLiteral("de"));
    QCOMPARE(action("trayStateLine")->text(), QStringLiteral("Getrennt"));
    QCOMPARE(action("trayToggle")->text(), QStringLiteral("Verbinden"));
    QCOMPARE(action("trayShow")->text(), QStringLiteral("Tavrine VPN anzeigen"));
    QCOMPARE(action("trayQuit")->text(), QStringLiteral("Beenden"));
    QCOMPARE(tray->icon().toolTip(), QStringLiteral("Tavrine VPN\nGetrennt · ") + location);
    saveMenu(QStringLiteral("tray-menu-disconnected-de"));
    m_screen->app().language().setChoice(QStringLiteral("system"));
    QCOMPARE(action("trayQuit")->text(), QStringLiteral("Quit"));

    // The icons side by side, as a panel would show them.
    QImage strip(4 * 72, 72, QImage::Format_ARGB32_Premultiplied);
    strip.fill(QColor(0x2B, 0x2B, 0x2B));
    QPainter painter(&strip);
    int x = 4;
    for (const auto state : {VPNState::connected, VPNState::connecting, VPNState::disconnected})
        painter.drawImage(QPoint(std::exchange(x, x + 72), 4), app_mark_icon::paint(64, presentTray({state, false, {}}).dotColour));
    painter.drawImage(QPoint(x, 4), app_mark_icon::paint(64, presentTray({VPNState::disconnected, true, {}}).dotColour));
    painter.end();
    saveScreenshot(strip, QStringLiteral("tray-icons"));
}

// Closed while connected, the window hides, the application and the tunnel go on, and the
// first close says so (once for good); "Show Tavrine VPN" brings the window back.
void TrayTest::closingWhileConnectedKeepsRunningInTheTray()
{
    QVERIFY(start({Backend::Unreachable, true, {}, {}}, true));
    m_screen->vpn().connectTunnel();
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);

    m_screen->window()->close();
    QTRY_VERIFY(!m_screen->window()->isVisible());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].title, QStringLiteral("Tavrine VPN is still running"));
    QCOMPARE(m_messages[0].text, QStringLiteral("The tunnel stays up while the window is closed. Choose Quit in the "
                                                "tray menu to end Tavrine VPN."));
    QCOMPARE(m_quits, 0);
    QCOMPARE(m_screen->vpn().state(), VPNState::connected);
    QVERIFY(QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).value(QStringLiteral("trayNoticeShown")).toBool());

    action("trayShow")->trigger();
    QTRY_VERIFY(m_screen->window()->isVisible());
    m_screen->window()->close();
    QTRY_VERIFY(!m_screen->window()->isVisible());
    QCOMPARE(m_messages.size(), 1); // said once
    QCOMPARE(m_quits, 0);

    // Quit in the menu ends the application as before.
    action("trayQuit")->trigger();
    QCOMPARE(m_quits, 1);
}

void TrayTest::closingWhileDisconnectedQuits()
{
    QVERIFY(start({Backend::Unreachable, true, {}, {}}, true));
    m_screen->window()->close();
    QCOMPARE(m_quits, 1);
    QVERIFY(m_messages.isEmpty());
}

// Some desktops have no tray: the window cannot hide, so closing it quits even while connected.
// Qt ends an application whose last window closes only from inside its event loop, so the close
// happens inside one here; the loop must end because of it, well before the guard's time.
void TrayTest::withoutATrayClosingQuits()
{
    QVERIFY(start({Backend::Unreachable, true, {}, {}}, false));
    QVERIFY(!m_session->tray()->isActive());
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    m_screen->vpn().connectTunnel();
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);

    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [&guardFired] {
        guardFired = true;
        QCoreApplication::quit();
    });
    guard.start(kQuitGuardMs);
    QTimer::singleShot(0, m_screen->window(), [window = m_screen->window()] { window->close(); });
    QCoreApplication::exec();
    guard.stop();
    QVERIFY2(!guardFired, "closing the window did not end the event loop");
    QCOMPARE(lastClosed.count(), 1);
    QVERIFY(!m_screen->window()->isVisible());
    QCOMPARE(m_quits, 0); // Qt's own quit, not the tray's
    QVERIFY(m_messages.isEmpty());
}

// The tunnel client ends by itself while the window is hidden in the tray: each way the
// controller takes it is told by a notification, and a tunnel the kill switch could not bring
// back turns the icon red until the next attempt.
void TrayTest::lostTunnelIsNotified_data()
{
    QTest::addColumn<bool>("killSwitch");
    QTest::addColumn<bool>("restartWorks");
    QTest::addColumn<VPNState>("finalState");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stateLine");
    QTest::addColumn<QColor>("dot");

    QTest::addRow("restarted") << true << true << VPNState::connected << "Connection restored"
                               << "The tunnel was lost and the kill switch restarted it." << "Connected"
                               << QColor(0x1C7A52);
    QTest::addRow("blocked") << true << false << VPNState::disconnected << "Connection lost"
                             << "Connection lost. Kill switch active."
                             << "Blocked: connection lost, kill switch active" << QColor(0xDC2626);
    QTest::addRow("kill switch off") << false << true << VPNState::disconnected << "Connection lost"
                                     << "The tunnel was lost and the kill switch is off, so it was not restarted. "
                                        "Your traffic no longer goes through Tavrine VPN."
                                     << "Disconnected" << QColor(0x7E8A91);
}

void TrayTest::lostTunnelIsNotified()
{
    QFETCH(bool, killSwitch);
    QFETCH(bool, restartWorks);
    QFETCH(VPNState, finalState);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, stateLine);
    QFETCH(QColor, dot);

    ScreenOptions options{Backend::Unreachable, true, {}, {}};
    options.killSwitchInterval = kQuickMonitorInterval;
    QVERIFY(start(options, true));
    auto &vpn = m_screen->vpn();
    vpn.setKillSwitch(killSwitch);
    vpn.connectTunnel();
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    m_screen->window()->hide();

    QSignalSpy lost(&vpn, &VPNService::tunnelLost);
    if (!restartWorks)
        qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "0"); // every new client ends at once
    const auto clients = m_screen->clientPids();
    QCOMPARE(clients.size(), 1);
    ::kill(pid_t(clients.first()), SIGKILL);
    QVERIFY(lost.wait(kLossNoticedMs));
    QCOMPARE(vpn.state(), finalState);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].title, title);
    QCOMPARE(m_messages[0].text, text);
    QCOMPARE(action("trayStateLine")->text(), stateLine);
    COMPARE_COLOUR(centreOf(m_session->tray()->icon().icon()), dot.rgb());
    if (finalState == VPNState::connected)
        return;

    saveMenu(QStringLiteral("tray-menu-lost-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    // The next attempt ends the red look, whatever comes of it.
    qunsetenv("USQUE_STANDIN_EXIT_AFTER_MS");
    action("trayToggle")->trigger();
    QCOMPARE(action("trayStateLine")->text(), QStringLiteral("Connecting"));
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    COMPARE_COLOUR(centreOf(m_session->tray()->icon().icon()), 0x1C7A52);
    QCOMPARE(m_messages.size(), 1);
}

// A newer release found while the window is hidden is notified once; found while the user looks
// at the window (their own check), it is not: the window offers it.
void TrayTest::updateFoundWhileHiddenIsNotified()
{
    QVERIFY(start({Backend::Sandbox, false, {}, {}}, true));
    auto &updates = m_screen->app().updateService();
    m_screen->window()->requestActivate();
    QTRY_VERIFY(m_screen->window()->isActive());
    m_screen->setReleaseTag(QStringLiteral("build-46"));
    (void)tavrine::test::waitFor(updates.check(true));
    QVERIFY(updates.hasUpdate());
    QVERIFY(m_messages.isEmpty());

    m_screen->window()->hide();
    m_screen->setReleaseTag(QStringLiteral("build-47"));
    (void)tavrine::test::waitFor(updates.check(true));
    QTRY_COMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].title, QStringLiteral("Update available"));
    QCOMPARE(m_messages[0].text, QStringLiteral("Build 47 of Tavrine VPN is ready. Open Settings to update."));
    // The same release again says nothing new.
    (void)tavrine::test::waitFor(updates.check(true));
    QCOMPARE(m_messages.size(), 1);
}

TAVRINE_TEST_MAIN(TrayTest, QApplication)
#include "tst_tray.moc"
