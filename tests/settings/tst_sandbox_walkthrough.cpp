// The README's walk through on the sandbox, step by step through the window as a user makes
// it: create an account from the sign-in sheet and connect, switch location, see this device
// in the device list, sign out. Each step leaves a screenshot.

#include "screen_fixture.h"
#include "settings_navigation.h"

#include "theme/app_theme.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

class SandboxWalkthroughTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::installFonts(); }
    void createConnectSwitchSeeDevicesSignOut();

private:
    void step(const QString &name) const
    {
        QVERIFY(m_screen->grab().save(QStringLiteral(SCREENSHOT_DIR "/walkthrough-%1.png").arg(name)));
    }

    std::unique_ptr<ScreenFixture> m_screen;
};

void SandboxWalkthroughTest::createConnectSwitchSeeDevicesSignOut()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
    m_screen = std::make_unique<ScreenFixture>(ScreenOptions{Backend::Sandbox, false, {}, {}});
    QVERIFY(m_screen->start());
    auto &screen = *m_screen;
    auto *window = screen.window();

    // Connect without an account: the sign-in sheet; a PIN creates the account and connects.
    QVERIFY(screen.click("connectButton"));
    QTRY_VERIFY(screen.object("signInSheet") && screen.object("signInSheet")->property("opened").toBool());
    QVERIFY(screen.click("createPinField"));
    QTRY_VERIFY(screen.item("createPinField")->hasActiveFocus());
    typeKeys(window, QStringLiteral("2468"));
    step(QStringLiteral("1-sign-in"));
    QVERIFY(screen.click("signInSubmit"));
    QTRY_VERIFY_WITH_TIMEOUT(screen.account().isSignedIn(), kSignInMs);
    TRY_STATE(screen, VPNState::connected, kConnectMs);
    QTRY_VERIFY(screen.item("statsCard")->isVisible());
    step(QStringLiteral("2-connected"));

    // Another location from the picker: the tunnel comes up again there.
    const QString before = screen.vpn().selectedServerId();
    QVERIFY(screen.click("locationSelector"));
    QTRY_VERIFY(screen.object("locationPicker")->property("opened").toBool());
    QString other;
    for (const auto &server : screen.vpn().servers()) {
        if (server.id != before) {
            other = server.id;
            break;
        }
    }
    QVERIFY(!other.isEmpty());
    const QByteArray row = "pickerRow_" + other.toUtf8();
    QVERIFY(screen.click(row.constData()));
    QTRY_COMPARE(screen.vpn().selectedServerId(), other);
    QTRY_VERIFY_WITH_TIMEOUT(screen.clientRuns() == 2 && screen.vpn().state() == VPNState::connected, kConnectMs);
    step(QStringLiteral("3-switched"));

    // Settings → Manage Devices: this device, marked as such.
    QVERIFY(tapSettingsEntry(screen, "manageDevicesTile"));
    QTRY_VERIFY(screen.item("devicesPage") && screen.item("devicesPage")->isVisible());
    QTRY_VERIFY(!screen.item("pageStack")->property("busy").toBool()); // slid in
    QTRY_VERIFY_WITH_TIMEOUT(screen.item("deviceTile0") && screen.item("deviceTile0")->isVisible(), kSignInMs);
    QCOMPARE(screen.item("deviceName")->property("text").toString(), QStringLiteral("This Device"));
    QVERIFY(screen.item("deviceThisBadge")->isVisible());
    step(QStringLiteral("4-devices"));
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_COMPARE(screen.item("pageStack")->property("depth").toInt(), 1);
    QTRY_VERIFY(!screen.item("pageStack")->property("busy").toBool());

    // Sign out: the tunnel goes down and the tab returns to its signed-out form.
    QVERIFY(tapSettingsEntry(screen, "signOutTile"));
    QTRY_VERIFY(screen.object("signOutDialog")->property("opened").toBool());
    QVERIFY(screen.click("signOutConfirm"));
    QTRY_VERIFY_WITH_TIMEOUT(!screen.account().isSignedIn(), kConnectMs);
    QCOMPARE(screen.vpn().state(), VPNState::disconnected);
    QTRY_VERIFY(revealSettingsEntry(screen, "createAccountTile"));
    step(QStringLiteral("5-signed-out"));
}

TAVRINE_TEST_MAIN(SandboxWalkthroughTest, QGuiApplication)
#include "tst_sandbox_walkthrough.moc"
