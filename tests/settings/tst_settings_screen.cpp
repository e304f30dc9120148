// The Settings tab in the real window with the real services, against the sandbox backend and
// its release feed: the two forms by account, the PIN dialog's rule, sign-out while connected and
// while connecting, the switches, the automatic and manual update checks with the offer, the
// mail links and the pages the tab opens.

#include "screen_fixture.h"
#include "platform/firewall.h"
#include "settings_navigation.h"

#include "platform/launch_at_login.h"
#include "services/logging/app_log.h"
#include "services/desktop/support_service.h"
#include "theme/app_theme.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// A null item reads as "<missing>", which no expected text here equals, so a comparison fails with
// a readable message where dereferencing it would crash the whole run.
QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// Qt's isVisible() is the effective state: an item under a hidden parent is not shown, while one
// merely scrolled out of view is. Null counts as not shown, so `!shown(...)` also holds for an
// item that was not created.
bool shown(QQuickItem *item)
{
    return item && item->isVisible();
}

const QString kScreenshotDir = QStringLiteral(SCREENSHOT_DIR);

} // namespace

// QtTest calls init() and cleanup() around each data row, and each row starts its own window
// through startWith(), so no row depends on the window another one left. Item pointers taken from
// m_screen are good only until cleanup() destroys the fixture.
class SettingsScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void signedOutFormAndPinRule_data();
    void signedOutFormAndPinRule();
    void pinDialogDismissedByATapOutsideCreatesNothing();
    void keyboardReachesTheEntries();
    void fourDigitsCreateTheAccountAndSwitchTheForm();
    void signOut_data();
    void signOut();
    void cancelledSignOutChangesNothing();
    void switchesChangeAndPersistAtOnce();
    void networkCardAndKillSwitchTellTheTruth();
    void automaticCheckOffersOnceManualCheckEveryTime();
    void manualCheckNotices_data();
    void manualCheckNotices();
    void refusedDownloadNoticesTheReleasePage();
    void mailLinksGoToTheLauncher();
    void logFolderEntryOpensTheLogFolder();
    void launchAtLoginWritesAndRemovesTheLoginEntry();
    void entriesOpenTheirPages_data();
    void entriesOpenTheirPages();
    void escapeClosesADialogBeforeItsPage();
    void accountPageAsksForTheDevicesPage();

private:
    // Ends any fixture still held and starts one with these options. The second option starts
    // signed in, the fourth is the release tag the feed offers. Callers wrap the result in
    // QVERIFY, since everything after it uses m_screen.
    bool startWith(ScreenOptions options);
    // Selects the Settings tab and scrolls `objectName` into view; false when it is not shown.
    bool reveal(const char *objectName);
    // Reveals the entry first, because a click needs it inside the window; false when either the
    // reveal or the click fails.
    bool tap(const char *objectName);
    // Dialogs are looked up as plain objects: a Qt Quick popup is not a QQuickItem, so item() is
    // not the way to reach one.
    QObject *dialog(const char *objectName) const { return m_screen->object(objectName); }
    bool isOpen(const char *objectName) const
    {
        // A popup's `opened` is true only while neither its enter nor its exit transition runs. So
        // a dialog just asked for still reads as closed, which is why callers poll with
        // QTRY_VERIFY, and it reads as closed again from the moment it starts to leave.
        auto *popup = dialog(objectName);
        return popup && popup->property("opened").toBool();
    }
    QString lastNotice() const
    {
        // Only a notice on display counts; a text left in a hidden one reads as empty, so an old
        // notice cannot satisfy a later check.
        auto *notice = m_screen->item("settingsNotice");
        return notice && notice->property("showing").toBool() ? notice->property("text").toString() : QString();
    }
    void saveScreenshot(const QString &name) const
    {
        // QVERIFY returns from this helper alone: a picture that cannot be saved marks the test
        // failed, but the calling test runs on.
        QVERIFY(m_screen->grab().save(kScreenshotDir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    std::unique_ptr<ScreenFixture> m_screen;
};

void SettingsScreenTest::initTestCase()
{
    AppTheme::installFonts();
}

void SettingsScreenTest::init()
{
    // Set in init(), not once for all, because QtTest drops these patterns when a test function
    // ends. QML errors name their source as a qrc:/ or file:/ address or a .qml file, so a broken
    // binding fails the test even where every check passes.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void SettingsScreenTest::cleanup()
{
    // The opener belongs to SupportService, not to the window, and tests install lambdas that
    // refer to their local lists. It is cleared here, which runs after a failed check too, so no
    // later test calls into a list that is gone.
    SupportService::setOpener({});
    m_screen.reset();
}

bool SettingsScreenTest::startWith(ScreenOptions options)
{
    // The new fixture is fully built before the assignment destroys one still held.
    m_screen = std::make_unique<ScreenFixture>(std::move(options));
    return m_screen->start();
}

bool SettingsScreenTest::reveal(const char *objectName)
{
    return revealSettingsEntry(*m_screen, objectName);
}

bool SettingsScreenTest::tap(const char *objectName)
{
    return tapSettingsEntry(*m_screen, objectName);
}

void SettingsScreenTest::signedOutFormAndPinRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // The right length with a wrong character: this row fails a rule that counts characters only,
    // as the next one fails a rule that looks at digits only.
    QTest::addRow("a letter among four") << QStringLiteral("12a4") << false;
    QTest::addRow("three digits") << QStringLiteral("123") << false;
    QTest::addRow("empty") << QString() << false;
    // Leading zeros count: as a number 0007 would be 7, a single digit, so the PIN has to be
    // judged as text.
    QTest::addRow("four digits") << QStringLiteral("0007") << true;
}

// Signed out there is no account card and "Create Account" is the Account card's only entry;
// "OK" closes the PIN dialog only on exactly four digits.
void SettingsScreenTest::signedOutFormAndPinRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // The sandbox is needed by both outcomes: the accepted row registers an account there, and the
    // refused rows count the requests that reached it.
    QVERIFY(startWith({Backend::Sandbox, false, {}, {}}));
    QVERIFY(reveal("createAccountTile"));
    QVERIFY(!shown(m_screen->item("accountCard")));
    for (const char *name : {"accountDetailsTile", "manageDevicesTile", "signOutTile"})
        QVERIFY2(!shown(m_screen->item(name)), name);
    // No update is known yet, so the version stands alone; once one is found, the same value ends
    // in "· Update".
    QCOMPARE(text(m_screen->item("versionValue")), QStringLiteral("1.0.0 (45)"));
    QCOMPARE(text(m_screen->item("updateTile")), QStringLiteral("Check for Updates"));
    // One row saves the picture, since all four would write the same file.
    if (accepted)
        saveScreenshot(QStringLiteral("settings-signed-out"));

    QVERIFY(tap("createAccountTile"));
    QTRY_VERIFY(isOpen("pinDialog"));
    // Keys go to whatever has focus, so typing before the field has it would lose digits.
    QTRY_VERIFY(m_screen->item("pinField")->hasActiveFocus());
    typeKeys(m_screen->window(), typed);
    // The field shows what was typed, "12a4" included: it filters nothing, and the refusal comes
    // from "OK" alone.
    QCOMPARE(m_screen->item("pinField")->property("text").toString(), typed);
    QVERIFY(m_screen->click("pinOk"));
    if (!accepted) {
        QTest::qWait(100); // nothing may happen: give a wrong close the chance to show
        QVERIFY(isOpen("pinDialog"));
        // The open dialog alone would not rule out a registration started behind it; the request
        // count does.
        QCOMPARE(m_screen->backendRequests("/api/accounts/register"), 0);
        return;
    }
    QTRY_VERIFY(!isOpen("pinDialog"));
    // Registration goes on after the dialog has closed, so signing in has its own, longer wait.
    QTRY_VERIFY_WITH_TIMEOUT(m_screen->account().isSignedIn(), kSignInMs);
}

void SettingsScreenTest::pinDialogDismissedByATapOutsideCreatesNothing()
{
    QVERIFY(startWith({Backend::Sandbox, false, {}, {}}));
    QVERIFY(tap("createAccountTile"));
    QTRY_VERIFY(isOpen("pinDialog"));
    // A PIN that "OK" would accept, so only the way the dialog is closed can keep the account from
    // being created.
    typeKeys(m_screen->window(), QStringLiteral("1234"));
    // The point is in the window's top left corner, away from the dialog.
    QTest::mouseClick(m_screen->window(), Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY(!isOpen("pinDialog"));
    // A registration sent by mistake gets time to reach the backend before the requests are
    // counted.
    QTest::qWait(200);
    QCOMPARE(m_screen->backendRequests("/api/accounts/register"), 0);
    QVERIFY(!m_screen->account().isSignedIn());
    // Opened again, the field starts empty.
    QVERIFY(tap("createAccountTile"));
    QTRY_VERIFY(isOpen("pinDialog"));
    QCOMPARE(m_screen->item("pinField")->property("text").toString(), QString());
}

// Tab reaches the action entries (not the fixed facts), each announced by its title; Return
// opens what a tap opens.
void SettingsScreenTest::keyboardReachesTheEntries()
{
    // Nothing here needs an answer from a server: the dialog is only opened and closed.
    QVERIFY(startWith({Backend::Unreachable, false, {}, {}}));
    QVERIFY(reveal("createAccountTile"));
    auto *entry = m_screen->item("createAccountTile");
    QVERIFY(tabTo(m_screen->window(), entry, 40));
    QCOMPARE(accessibleName(entry), QStringLiteral("Create Account"));
    // A tile with NoFocus is passed over by Tab, which is what keeps the fixed facts out of the
    // chain.
    QCOMPARE(m_screen->item("versionTile")->property("focusPolicy").toInt(), int(Qt::NoFocus));
    QTest::keyClick(m_screen->window(), Qt::Key_Return);
    QTRY_VERIFY(isOpen("pinDialog"));
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    QTRY_VERIFY(!isOpen("pinDialog"));
    QCOMPARE(m_screen->item("pageStack")->property("depth").toInt(), 1); // Escape closed the dialog only
}

void SettingsScreenTest::fourDigitsCreateTheAccountAndSwitchTheForm()
{
    QVERIFY(startWith({Backend::Sandbox, false, {}, {}}));
    QVERIFY(tap("createAccountTile"));
    QTRY_VERIFY(isOpen("pinDialog"));
    QTRY_VERIFY(m_screen->item("pinField")->hasActiveFocus());
    typeKeys(m_screen->window(), QStringLiteral("4321"));
    // Submits with Return from the field, the way that the test of the PIN rule, which clicks
    // "OK", does not take.
    QTest::keyClick(m_screen->window(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(m_screen->account().isSignedIn(), kSignInMs);

    // The notice and the card both show the ID in capitals, so the service's text is raised before
    // comparing.
    const QString id = m_screen->account().accountIdText().toUpper();
    // Polled, since the notice may come a moment after the account reports being signed in.
    QTRY_COMPARE(lastNotice(), QStringLiteral("Account created. ID: ") + id);
    QVERIFY(shown(m_screen->item("accountCard")));
    QCOMPARE(text(m_screen->item("accountCardId")), id);
    QVERIFY(!shown(m_screen->item("createAccountTile")));
    for (const char *name : {"accountDetailsTile", "manageDevicesTile", "signOutTile"})
        QVERIFY2(shown(m_screen->item(name)), name);
    // The result is not checked: the card was found shown above, and this only scrolls it into the
    // picture.
    reveal("accountCard");
    saveScreenshot(QStringLiteral("settings-signed-in"));
}

void SettingsScreenTest::signOut_data()
{
    QTest::addColumn<bool>("waitForConnected");
    QTest::addRow("connected: the tunnel goes down first") << true;
    QTest::addRow("connecting: the connect is called off first") << false;
}

void SettingsScreenTest::signOut()
{
    QFETCH(bool, waitForConnected);
    QVERIFY(startWith({Backend::Sandbox, true, {}, {}}));
    QVERIFY(m_screen->account().isSignedIn());
    // Connected or still connecting, sign-out has to pass through the same states, so both rows
    // share all the checks below.
    auto &vpn = m_screen->vpn();
    // Connecting lasts the stand-in client's grace period, long enough to sign out meanwhile.
    vpn.connectTunnel();
    if (waitForConnected)
        TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    else
        TRY_STATE(*m_screen, VPNState::connecting, kConnectMs);

    // Signing out takes the tunnel down first, a running connect included: the account goes
    // only once the state is disconnected.
    bool disconnectBeforeLogout = false;
    // Starts as a value the final comparison refuses, so a sign-out that was never seen cannot
    // pass as one made while disconnected.
    VPNState stateAtLogout = VPNState::connecting;
    bool loggedOut = false;
    // Connected only after the wanted state is reached, so these handlers record the sign-out and
    // not the way there. In the second row: connecting, then disconnecting with the account still
    // present (the flag is set), then disconnected, then the account goes and stateAtLogout reads
    // disconnected.
    QObject::connect(&vpn, &VPNService::stateChanged, &vpn, [&] {
        if (vpn.state() == VPNState::disconnecting && m_screen->account().isSignedIn())
            disconnectBeforeLogout = true;
    });
    QObject::connect(&m_screen->account(), &AccountService::changed, &vpn, [&] {
        // The first change that leaves no account is the one that counts; later changes must not
        // overwrite the state noted then.
        if (!loggedOut && !m_screen->account().isSignedIn()) {
            loggedOut = true;
            stateAtLogout = vpn.state();
        }
    });
    QVERIFY(tap("signOutTile"));
    QTRY_VERIFY(isOpen("signOutDialog"));
    QCOMPARE(dialog("signOutDialog")->property("text").toString(), QStringLiteral("You will be signed out and disconnected."));
    QVERIFY(m_screen->click("signOutConfirm"));
    // Waits as long as for a connect, because the tunnel has to come down before the account goes.
    QTRY_VERIFY_WITH_TIMEOUT(loggedOut, kConnectMs);
    QTRY_VERIFY(!isOpen("signOutDialog"));
    QVERIFY(disconnectBeforeLogout);
    QCOMPARE(stateAtLogout, VPNState::disconnected);
    QTRY_VERIFY(shown(m_screen->item("createAccountTile")));
    QVERIFY(!shown(m_screen->item("accountCard")));
}

void SettingsScreenTest::cancelledSignOutChangesNothing()
{
    QVERIFY(startWith({Backend::Sandbox, true, {}, {}}));
    // Goes as far as the dialog and then declines, so the account must survive having been asked.
    QVERIFY(tap("signOutTile"));
    QTRY_VERIFY(isOpen("signOutDialog"));
    saveScreenshot(QStringLiteral("settings-sign-out-dialog"));
    QVERIFY(m_screen->click("signOutCancel"));
    QTRY_VERIFY(!isOpen("signOutDialog"));
    QVERIFY(m_screen->account().isSignedIn());
    QCOMPARE(m_screen->vpn().state(), VPNState::disconnected);
}

void SettingsScreenTest::switchesChangeAndPersistAtOnce()
{
    QVERIFY(startWith({Backend::Unreachable, false, {}, {}}));
    auto &vpn = m_screen->vpn();
    QVERIFY(reveal("killSwitchSwitch"));
    // The starting values, kill switch on and auto-connect off, are checked first, so that each
    // click below is known to be a change.
    QCOMPARE(m_screen->item("killSwitchSwitch")->property("checked").toBool(), true);
    QCOMPARE(m_screen->item("autoConnectSwitch")->property("checked").toBool(), false);

    QVERIFY(m_screen->click("killSwitchSwitch"));
    QVERIFY(m_screen->click("autoConnectSwitch"));
    QCOMPARE(vpn.killSwitch(), false);
    QCOMPARE(vpn.autoConnect(), true);
    // A second QSettings with the same names sees at once what another in this process has set,
    // without a sync. This shows that the value was handed to the settings, not that the file on
    // disk is already written.
    QSettings stored(QStringLiteral("Tavrine"), QStringLiteral("Tavrine"));
    QCOMPARE(stored.value(QStringLiteral("killSwitch")).toBool(), false);
    QCOMPARE(stored.value(QStringLiteral("autoConnect")).toBool(), true);

    // A change made elsewhere shows at once.
    vpn.setKillSwitch(true);
    QTRY_COMPARE(m_screen->item("killSwitchSwitch")->property("checked").toBool(), true);
}

// The automatic check after the first frame finds build 46 and offers it once; "Later" ends the
// offer for this run, while the manual check offers it every time.
// The Network card says what the tunnel is (a MASQUE client over HTTP/3, encrypted by TLS
// 1.3), and the Kill Switch's subtitle promises a block only where this run can put one up.
void SettingsScreenTest::networkCardAndKillSwitchTellTheTruth()
{
    QVERIFY(startWith({Backend::Sandbox, false, {}, {}}));
    QVERIFY(reveal("encryptionTile"));
    QCOMPARE(text(m_screen->item("protocolValue")), QStringLiteral("MASQUE over HTTP/3"));
    QCOMPARE(text(m_screen->item("encryptionValue")), QStringLiteral("TLS 1.3"));
    // What the subtitle should say depends on the rights of the run itself, so the test asks the
    // platform and expects the matching text; it can pass with and without firewall rights.
    const auto capability = tavrine::platform::firewallCapability();
    const auto subtitle = m_screen->item("killSwitchTile")->property("subtitle").toString();
    if (capability.access == tavrine::platform::FirewallAccess::unavailable)
        QCOMPARE(subtitle, QStringLiteral("Not blocking: no firewall rights"));
    else
        QCOMPARE(subtitle, QStringLiteral("Block traffic if VPN drops"));
    saveScreenshot(QStringLiteral("settings-network-card"));
}

void SettingsScreenTest::automaticCheckOffersOnceManualCheckEveryTime()
{
    // The feed offers build 46 to a program that is build 45, so the check has something newer to
    // find.
    QVERIFY(startWith({Backend::Sandbox, false, {}, QStringLiteral("build-46")}));
    // Nothing has been clicked: the dialog comes from the automatic check, and the long wait
    // covers the request to the feed.
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("updateDialog"), 10000);
    QCOMPARE(dialog("updateDialog")->property("text").toString(),
             QStringLiteral("Version 1.0.0 (build 45) → Build 46\n\nInstall the latest release to stay current."));
    QCOMPARE(m_screen->item("homeScreen")->property("tabIndex").toInt(), 0); // raised over the Connect tab
    saveScreenshot(QStringLiteral("settings-update-dialog"));
    QVERIFY(m_screen->click("updateLater"));
    QTRY_VERIFY(!isOpen("updateDialog"));
    // One request so far, the automatic one. This is the base for the count at the end.
    QTRY_COMPARE(m_screen->backendRequests("/repos/morrowfen/Tavrine/releases/latest"), 1);

    QVERIFY(reveal("updateTile"));
    // "Later" closes the offer but does not forget the update: the version and the entry's title
    // still announce it.
    QCOMPARE(text(m_screen->item("versionValue")), QStringLiteral("1.0.0 (45) · Update"));
    QCOMPARE(text(m_screen->item("updateTile")), QStringLiteral("Update Available"));
    QCOMPARE(m_screen->item("updateTile")->property("iconColor").value<QColor>(), QColor(0x16, 0x3F, 0x8F));
    saveScreenshot(QStringLiteral("settings-update-available"));

    // Round 0 answers "Later" and round 1 "Update Now", so the second round also shows that
    // declining does not silence a manual check.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(tap("updateTile"));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen("updateDialog"), 10000);
        QVERIFY(m_screen->click(round == 0 ? "updateLater" : "updateNow"));
        QTRY_VERIFY(!isOpen("updateDialog"));
    }
    // Of the three offers only the last was accepted, so exactly one address was opened.
    QTRY_COMPARE(m_screen->openedUrls().size(), 1);
    QVERIFY(m_screen->openedUrls().first().toString().endsWith(QStringLiteral("/Tavrine-Linux.tar.gz")));
    // One automatic check and two manual ones: each manual check asks the feed again instead of
    // reusing the earlier answer.
    QTRY_COMPARE(m_screen->backendRequests("/repos/morrowfen/Tavrine/releases/latest"), 3);
}

void SettingsScreenTest::manualCheckNotices_data()
{
    QTest::addColumn<QString>("tag"); // "-" removes the release: the feed answers 404
    QTest::addColumn<QString>("notice");
    // The three rows that find nothing newer share this text; only the failed request has another.
    const QString latest = QStringLiteral("You are on the latest version (1.0.0 (45))");
    QTest::addRow("build-45") << QStringLiteral("build-45") << latest;
    // A bare number is read as a build too: 45 equals the running build, so nothing is offered.
    QTest::addRow("45") << QStringLiteral("45") << latest;
    // A dotted version is not taken for a newer build, although 1.2.0 is above the running 1.0.0.
    QTest::addRow("a dotted version") << QStringLiteral("v1.2.0") << latest;
    QTest::addRow("status 404") << QStringLiteral("-") << QStringLiteral("GitHub returned 404");
}

void SettingsScreenTest::manualCheckNotices()
{
    QFETCH(QString, tag);
    QFETCH(QString, notice);
    QVERIFY(startWith({Backend::Sandbox, false, {}, {}}));
    // The feed is changed after the start and before the tap, so the manual check is the one that
    // meets this tag or the missing release.
    if (tag == QLatin1String("-"))
        QVERIFY(QFile::remove(m_screen->releaseFile()));
    else
        m_screen->setReleaseTag(tag);
    QVERIFY(tap("updateTile"));
    QTRY_COMPARE_WITH_TIMEOUT(lastNotice(), notice, 10000);
    // Being up to date and failing to find out end alike: a notice, no offer, and the entry keeps
    // its plain title.
    QVERIFY(!isOpen("updateDialog"));
    QCOMPARE(text(m_screen->item("updateTile")), QStringLiteral("Check for Updates"));
}

void SettingsScreenTest::refusedDownloadNoticesTheReleasePage()
{
    QVERIFY(startWith({Backend::Sandbox, false, {}, {}}));
    // This changes the tag alone. The release's page address stays as it was, which is why the
    // notice below ends in build-45 while the offer is for build 47.
    m_screen->setReleaseTag(QStringLiteral("build-47"));
    // The browser refuses the download, so the notice has to give the user an address to open by
    // hand.
    m_screen->setBrowserAnswers(false);
    QVERIFY(tap("updateTile"));
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("updateDialog"), 10000);
    QVERIFY(m_screen->click("updateNow"));
    // The local server's port differs between runs, so the notice is compared by its beginning and
    // its end.
    QTRY_VERIFY(lastNotice().startsWith(QStringLiteral("Could not open download — https://127.0.0.1:")));
    QVERIFY(lastNotice().endsWith(QStringLiteral("/morrowfen/Tavrine/releases/tag/build-45"))); // the page as written
}

void SettingsScreenTest::mailLinksGoToTheLauncher()
{
    QVERIFY(startWith({Backend::Unreachable, false, {}, {}}));
    QList<QUrl> launched;
    // Records the address in place of starting a mail program; returning true tells the service
    // that it was opened.
    SupportService::setOpener([&launched](const QUrl &url) {
        launched.append(url);
        return true;
    });
    QVERIFY(tap("reportBugTile"));
    QVERIFY(tap("suggestionTile"));
    // Checked without waiting, so the opener has to be called within the tap itself.
    QCOMPARE(launched.size(), 2);
    // Compared in fully encoded form: by default QUrl decodes some of the escapes for display, and
    // the text would differ from the link as built.
    QCOMPARE(launched[0].toString(QUrl::FullyEncoded),
             SupportService::mailLink(SupportService::bugReportSubject(), SupportService::bugReportBody()));
    QCOMPARE(launched[1].toString(QUrl::FullyEncoded),
             SupportService::mailLink(SupportService::suggestionSubject(), SupportService::suggestionBody()));
    QVERIFY(reveal("supportTile"));
    QCOMPARE(m_screen->item("supportTile")->property("value").toString(), build::kSupportEmail.toString());
    saveScreenshot(QStringLiteral("settings-about"));
}

void SettingsScreenTest::logFolderEntryOpensTheLogFolder()
{
    QVERIFY(startWith({Backend::Unreachable, false, {}, {}}));
    QList<QUrl> launched;
    SupportService::setOpener([&launched](const QUrl &url) {
        launched.append(url);
        return true;
    });
    QVERIFY(tap("logFolderTile"));
    QCOMPARE(text(m_screen->item("logFolderTile")), QStringLiteral("Open Log Folder"));
    // Comparing the whole list also shows that the folder was opened once and nothing else with
    // it.
    QCOMPARE(launched, QList<QUrl>{QUrl::fromLocalFile(app_log::folder())});
    QVERIFY(QFileInfo(app_log::folder()).isDir()); // made for the file manager to open
    // The bug report says where the logs are.
    QVERIFY(SupportService::bugReportBody().contains(app_log::filePath()));
}

// Off by default; on writes an autostart entry that starts this program into the tray and that
// the desktop's validator accepts; off removes it. A folder that cannot be written is noticed.
void SettingsScreenTest::launchAtLoginWritesAndRemovesTheLoginEntry()
{
    const auto entry = platform::launchAtLoginLocation();
    // Must hold before anything is deleted: this test removes the entry and later the whole
    // autostart folder, so both have to lie under the configuration folder set in the environment.
    // With the variable unset the prefix is just "/autostart/" and the test stops here.
    QVERIFY2(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/")), qPrintable(entry));
    // An entry left by an earlier run would contradict the check that the switch starts off, so it
    // goes before the window is made.
    QFile::remove(entry);
    QVERIFY(startWith({Backend::Unreachable, false, {}, {}}));
    QVERIFY(reveal("launchAtLoginSwitch"));
    auto *toggle = m_screen->item("launchAtLoginSwitch");
    QCOMPARE(text(m_screen->item("launchAtLoginTile")), QStringLiteral("Launch at Login"));
    QCOMPARE(toggle->property("checked").toBool(), false);

    QVERIFY(m_screen->click("launchAtLoginSwitch"));
    QTRY_COMPARE(toggle->property("checked").toBool(), true);
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto written = QString::fromUtf8(file.readAll());
    file.close();
    // The line breaks on both sides make this match a whole line, not part of a longer one. The
    // program's path is in quotes, so a space in it does not split the command.
    QVERIFY2(written.contains(QStringLiteral("\nExec=\"%1\" --minimized\n").arg(QCoreApplication::applicationFilePath())),
             qPrintable(written));
    QVERIFY(written.contains(QStringLiteral("\nIcon=%1\n").arg(build::kAppId)));
    const auto validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // Without the validator the test fails rather than skips, so the format check cannot drop out
    // unnoticed.
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is installed by tools/setup.sh");
    QProcess validate;
    validate.start(validator, {entry});
    QVERIFY(validate.waitForFinished());
    // The validator's own output becomes the failure message.
    QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
    saveScreenshot(QStringLiteral("settings-launch-at-login"));

    QVERIFY(m_screen->click("launchAtLoginSwitch"));
    QTRY_COMPARE(toggle->property("checked").toBool(), false);
    // Off has to mean that the file is gone, not that an entry stays behind marked as disabled.
    QVERIFY(!QFileInfo::exists(entry));

    // The autostart folder is a file: nothing can be written, and the user is told.
    const auto folder = QFileInfo(entry).absolutePath();
    // A plain file in the folder's place stops the write even for root, whom a read-only folder
    // would not.
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(m_screen->click("launchAtLoginSwitch"));
    QTRY_COMPARE(lastNotice(), QStringLiteral("Could not change Launch at Login"));
    // The switch shows what is really in place: with no entry written it reads off, although it
    // was clicked.
    QCOMPARE(toggle->property("checked").toBool(), false);
    // With the blocking file left there, later tests and runs could not create the folder.
    QVERIFY(QFile::remove(folder));
}

void SettingsScreenTest::entriesOpenTheirPages_data()
{
    // Names are byte arrays because the helpers take `const char *`; constData() passes them on
    // without a conversion.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("page");
    QTest::addRow("account card") << QByteArray("accountCard") << QByteArray("accountPage");
    QTest::addRow("Account Details") << QByteArray("accountDetailsTile") << QByteArray("accountPage");
    QTest::addRow("Manage Devices") << QByteArray("manageDevicesTile") << QByteArray("devicesPage");
    QTest::addRow("Terms of Service") << QByteArray("termsTile") << QByteArray("termsPage");
    QTest::addRow("Privacy Policy") << QByteArray("privacyTile") << QByteArray("privacyPage");
}

// Each entry pushes its page over the window; the page's close request and Escape return.
void SettingsScreenTest::entriesOpenTheirPages()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, page);
    // Signed in, since the card and the two account entries are hidden otherwise.
    QVERIFY(startWith({Backend::Sandbox, true, {}, {}}));
    auto *stack = m_screen->item("pageStack");
    QVERIFY(tap(entry.constData()));
    // Depth 1 is the tabs alone, 2 one page over them.
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QTRY_VERIFY(shown(m_screen->item(page.constData())));
    // The depth changes as soon as the page is pushed, while it is still sliding in; `busy` tells
    // when the slide is over, so the close request meets a page at rest.
    QTRY_VERIFY(!stack->property("busy").toBool());
    // Raises the page's signal directly, so this checks that the window answers it, whichever
    // control on the page sends it.
    QMetaObject::invokeMethod(m_screen->item(page.constData()), "closeRequested");
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
    // The tabs have to be back in place before the entry can be found and tapped a second time.
    QTRY_VERIFY(!stack->property("busy").toBool());

    QVERIFY(tap(entry.constData()));
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QTRY_VERIFY(!stack->property("busy").toBool());
    // The same page again, now closed by the key instead of its own request.
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
}

void SettingsScreenTest::escapeClosesADialogBeforeItsPage()
{
    QVERIFY(startWith({Backend::Sandbox, true, {}, {}}));
    auto *stack = m_screen->item("pageStack");
    QVERIFY(tap("accountDetailsTile"));
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QTRY_VERIFY(!stack->property("busy").toBool());
    // The account page has a sign-out dialog of its own, separate from the one the tab's entry
    // opens.
    QVERIFY(m_screen->click("accountSignOut"));
    QTRY_VERIFY(isOpen("accountSignOutDialog"));
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    QTRY_VERIFY(!isOpen("accountSignOutDialog"));
    QTest::qWait(100); // a second reaction to the same key would show by now
    // One Escape takes away one layer: the dialog is gone and the page below it stays. Had both
    // reacted to the key, the depth would be 1.
    QCOMPARE(stack->property("depth").toInt(), 2);
    QVERIFY(m_screen->account().isSignedIn());
}

// "Manage Devices" on the account page pushes the devices page over it; closing that returns
// to the account page.
void SettingsScreenTest::accountPageAsksForTheDevicesPage()
{
    QVERIFY(startWith({Backend::Sandbox, true, {}, {}}));
    auto *stack = m_screen->item("pageStack");
    QVERIFY(tap("accountCard"));
    QTRY_VERIFY(!stack->property("busy").toBool());
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QVERIFY(m_screen->click("accountManageDevices"));
    // Three layers now: the tabs, the account page and the devices page.
    QTRY_COMPARE(stack->property("depth").toInt(), 3);
    QTRY_VERIFY(!stack->property("busy").toBool());
    QVERIFY(shown(m_screen->item("devicesPage")));
    // Only the top page goes, from 3 to 2; a return straight to the tabs would give 1.
    QMetaObject::invokeMethod(m_screen->item("devicesPage"), "closeRequested");
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QVERIFY(shown(m_screen->item("accountPage")));
}

// A QGuiApplication, since these tests open windows. The .moc include that follows is needed
// because the Q_OBJECT class is declared in a .cpp file.
TAVRINE_TEST_MAIN(SettingsScreenTest, QGuiApplication)
#include "tst_settings_screen.moc"
