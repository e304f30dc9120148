// The devices page in the real window with the real services against the sandbox backend:
// this machine marked and left alone, the header against the limit, the action sheet, the
// rename and remove dialogs with their effects and notices, the error view with "Retry", and
// a page closed while its calls are still under way. Other devices join the account as other
// installations would, by logging in to the sandbox.

#include "other_installation.h"
#include "screen_fixture.h"

#include "services/api/api_service.h"
#include "theme/app_theme.h"

#include <QQmlComponent>
#include <QSignalSpy>

using namespace tavrine;
using namespace tavrine::test;

namespace {

const QByteArray kDevicesPath = "/api/accounts/me/devices";
const QString kPin = QStringLiteral("4321");
// One load against the sandbox's debug build on a busy machine, with room to spare.
constexpr int kLoadMs = 15000;

QString text(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

QColor colourOf(const QObject *object, const char *property = "color")
{
    return object ? object->property(property).value<QColor>() : QColor();
}

} // namespace

class DevicesScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listMarksThisDeviceAndCountsAgainstTheLimit_data();
    void listMarksThisDeviceAndCountsAgainstTheLimit();
    void renameKeepsTheNameOnThisMachineOnly();
    void renameByKeyboard();
    void removalAsksFirstThenReloadsAndAnnounces();
    void refusedRemovalIsAnnouncedInRedWithoutReload();
    void failedLoadOffersRetry();
    void closeIsTheOwnersAndALatePageShowsNothing();

private:
    // The window signed in to a new account that this installation created.
    bool startSignedIn();
    std::unique_ptr<OtherInstallation> joinAccount(const QString &name, const QString &platform);
    // The page over the whole window, loading from the moment it exists.
    bool openPage();
    bool pageLoaded();
    void closePage() { m_page.reset(); }

    QQuickItem *item(const QString &objectName) const { return m_screen->item(qPrintable(objectName)); }
    QQuickItem *tile(int index) const { return item(QStringLiteral("deviceTile%1").arg(index)); }
    QString tilePart(int index, const char *part) const
    {
        auto *row = tile(index);
        return row ? text(findItemBelow(row, QLatin1String(part))) : QStringLiteral("<no tile>");
    }
    QQuickItem *tileItem(int index, const char *part) const
    {
        auto *row = tile(index);
        return row ? findItemBelow(row, QLatin1String(part)) : nullptr;
    }
    QObject *pageObject(const char *objectName) const
    {
        return m_page ? m_page->findChild<QObject *>(QString::fromLatin1(objectName)) : nullptr;
    }
    QObject *model() const { return m_page ? m_page->property("model").value<QObject *>() : nullptr; }
    bool isOpen(const char *popupName) const
    {
        auto *popup = pageObject(popupName);
        return popup && popup->property("opened").toBool();
    }
    bool isShown(const char *popupName) const
    {
        auto *popup = pageObject(popupName);
        return popup && popup->property("visible").toBool();
    }
    // Presses an item of the page itself (the window has bars of its own with the same names).
    bool clickBelowPage(const char *objectName) const
    {
        (void)m_screen->window()->grabWindow(); // lay the page out as shown
        auto *target = m_page ? findItemBelow(m_page.get(), QLatin1String(objectName)) : nullptr;
        if (!target || !target->isVisible())
            return false;
        QTest::mouseClick(m_screen->window(), Qt::LeftButton, {}, sceneCentre(target));
        return true;
    }
    // Taps the tile, then the sheet's button, and waits for the dialog it leads to.
    bool openDialogThroughSheet(int tileIndex, const char *sheetButton, const char *dialogName);
    // Replaces what the focused field holds with `typed`.
    void retype(const QString &typed)
    {
        QTest::keyClick(m_screen->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_screen->window(), Qt::Key_Delete);
        typeKeys(m_screen->window(), typed);
    }

    QString m_accountId;
    std::unique_ptr<ScreenFixture> m_screen;
    std::unique_ptr<QQuickItem> m_page;
};

void DevicesScreenTest::initTestCase()
{
    AppTheme::installFonts();
}

void DevicesScreenTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void DevicesScreenTest::cleanup()
{
    m_page.reset();
    m_screen.reset();
}

bool DevicesScreenTest::startSignedIn()
{
    m_screen = std::make_unique<ScreenFixture>(ScreenOptions{Backend::Sandbox, false, {}});
    if (!m_screen->start())
        return false;
    if (!tavrine::test::waitFor(m_screen->account().createAccount(kPin))) {
        qWarning("the account was not created: %s", qPrintable(m_screen->account().errorText()));
        return false;
    }
    m_accountId = m_screen->account().accountIdText();
    return true;
}

std::unique_ptr<OtherInstallation> DevicesScreenTest::joinAccount(const QString &name, const QString &platform)
{
    // The client keeps to the base that answered last; the sandbox serves both alike.
    auto other = std::make_unique<OtherInstallation>(m_screen->account().api()->currentBase(), name, platform);
    if (!other->logIn(m_accountId, kPin))
        return nullptr;
    return other;
}

bool DevicesScreenTest::openPage()
{
    QQmlComponent component(&m_screen->app().engine());
    component.setData("import QtQuick\nimport Tavrine\nDevicesScreen { objectName: \"devicesPage\" }",
                      QUrl(QStringLiteral("qrc:/test/DevicesPage.qml")));
    // Placed in the window before it completes, so its sheet and dialogs find the overlay.
    QObject *created = component.beginCreate(m_screen->app().engine().rootContext());
    auto *page = qobject_cast<QQuickItem *>(created);
    if (!page) {
        qWarning("the page did not load: %s", qPrintable(component.errorString()));
        delete created;
        return false;
    }
    auto *content = m_screen->window()->contentItem();
    page->setParentItem(content);
    page->setSize(content->size());
    page->setZ(100);
    component.completeCreate();
    m_page.reset(page);
    return true;
}

bool DevicesScreenTest::pageLoaded()
{
    return QTest::qWaitFor([this] { return model() && !model()->property("loading").toBool(); }, kLoadMs);
}

bool DevicesScreenTest::openDialogThroughSheet(int tileIndex, const char *sheetButton, const char *dialogName)
{
    if (!m_screen->click(qPrintable(QStringLiteral("deviceTile%1").arg(tileIndex))))
        return false;
    if (!QTest::qWaitFor([this] { return isOpen("deviceActionsSheet"); }, kLoadMs))
        return false;
    if (!m_screen->click(sheetButton))
        return false;
    return QTest::qWaitFor([&] { return isOpen(dialogName) && !isShown("deviceActionsSheet"); }, kLoadMs);
}

void DevicesScreenTest::listMarksThisDeviceAndCountsAgainstTheLimit_data()
{
    QTest::addColumn<QStringList>("others"); // "name|platform", in the order they join
    QTest::addColumn<QString>("countText");
    QTest::addColumn<QString>("remainingText");
    QTest::addColumn<QString>("badgeColour");
    QTest::addColumn<QStringList>("icons");

    QTest::addRow("two devices") << QStringList{QStringLiteral("Pixel 8|android")}
                                 << QStringLiteral("2 of 3 devices") << QStringLiteral("1 left")
                                 << QStringLiteral("#1C7A52")
                                 << QStringList{QStringLiteral("computer"), QStringLiteral("android")};
    QTest::addRow("three devices") << QStringList{QStringLiteral("Pixel 8|android"), QStringLiteral("Office|WINDOWS")}
                                   << QStringLiteral("3 of 3 devices") << QStringLiteral("0 left")
                                   << QStringLiteral("#C81E1E") // the red of text, readable on its tint
                                   << QStringList{QStringLiteral("computer"), QStringLiteral("android"),
                                                  QStringLiteral("monitor")};
}

void DevicesScreenTest::listMarksThisDeviceAndCountsAgainstTheLimit()
{
    QFETCH(QStringList, others);
    QFETCH(QString, countText);
    QFETCH(QString, remainingText);
    QFETCH(QString, badgeColour);
    QFETCH(QStringList, icons);

    QVERIFY(startSignedIn());
    // A name stored for this machine does not replace "This Device".
    m_screen->account().api()->saveDeviceName(m_screen->account().api()->deviceId(), QStringLiteral("My desk"));
    QStringList names{QStringLiteral("This Device")};
    QStringList platforms{QStringLiteral("LINUX")};
    std::vector<std::unique_ptr<OtherInstallation>> installations;
    for (const QString &other : others) {
        const QStringList fields = other.split(u'|');
        installations.push_back(joinAccount(fields[0], fields[1]));
        QVERIFY(installations.back());
        names.append(fields[0]);
        platforms.append(fields[1].toUpper());
    }

    // The loading view comes first (the backend is held so that it stays).
    m_screen->pauseBackend();
    QVERIFY(openPage());
    QVERIFY(item(QStringLiteral("devicesLoading"))->isVisible());
    QVERIFY(!item(QStringLiteral("devicesList"))->isVisible());
    m_screen->resumeBackend();
    QVERIFY(pageLoaded());
    QVERIFY(!item(QStringLiteral("devicesLoading"))->isVisible());
    QVERIFY(!item(QStringLiteral("devicesError"))->isVisible());
    QVERIFY(item(QStringLiteral("devicesList"))->isVisible());

    QCOMPARE(text(item(QStringLiteral("devicesCount"))), countText);
    QCOMPARE(text(item(QStringLiteral("devicesRemaining"))), remainingText);
    QCOMPARE(colourOf(item(QStringLiteral("devicesRemaining"))), QColor(badgeColour));

    const QImage image = m_screen->grab();
    saveScreenshot(image, QStringLiteral("devices_list_%1").arg(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const bool current = i == 0;
        QCOMPARE(tilePart(i, "deviceName"), names[i]);
        QCOMPARE(tilePart(i, "devicePlatform"), platforms[i]);
        QCOMPARE(tileItem(i, "deviceIcon")->property("name").toString(), icons[i]);
        QCOMPARE(colourOf(tileItem(i, "deviceIcon")), QColor(current ? "#163F8F" : "#7E8A91"));
        QCOMPARE(tileItem(i, "deviceThisBadge")->isVisible(), current);
        QCOMPARE(tileItem(i, "deviceChevron")->isVisible(), !current);
        // The square's fill, just inside its border and clear of the icon.
        const QRect square = sceneRect(tileItem(i, "deviceIconBox"));
        COMPARE_COLOUR(pixel(image, square.topLeft() + QPoint(4, 4)), current ? "#E7ECF7" : "#ECEEF0");
    }
    QVERIFY(!tile(int(names.size())));

    // This machine's row does nothing when tapped.
    QVERIFY(m_screen->click("deviceTile0"));
    QVERIFY(!isShown("deviceActionsSheet"));
    QVERIFY(m_screen->click("deviceTile1"));
    QTRY_VERIFY(isOpen("deviceActionsSheet"));
}

void DevicesScreenTest::renameKeepsTheNameOnThisMachineOnly()
{
    QVERIFY(startSignedIn());
    auto phone = joinAccount(QStringLiteral("Pixel 8"), QStringLiteral("android"));
    QVERIFY(phone);
    QVERIFY(openPage());
    QVERIFY(pageLoaded());

    QVERIFY(m_screen->click("deviceTile1"));
    QTRY_VERIFY(isOpen("deviceActionsSheet"));
    QCOMPARE(text(item(QStringLiteral("deviceSheetName"))), QStringLiteral("Pixel 8"));
    QCOMPARE(text(item(QStringLiteral("deviceSheetPlatform"))), QStringLiteral("ANDROID"));
    saveScreenshot(m_screen->grab(), QStringLiteral("devices_action_sheet"));

    // The sheet goes first; the dialog comes filled in and takes the keyboard.
    QVERIFY(m_screen->click("deviceSheetRename"));
    QTRY_VERIFY(isOpen("deviceRenameDialog") && !isShown("deviceActionsSheet"));
    auto *field = item(QStringLiteral("deviceNameField"));
    QCOMPARE(text(field), QStringLiteral("Pixel 8"));
    QTRY_VERIFY(field->hasActiveFocus());
    saveScreenshot(m_screen->grab(), QStringLiteral("devices_rename_dialog"));

    // White space only: the dialog stays and nothing is stored.
    retype(QStringLiteral("   "));
    QCOMPARE(text(field), QStringLiteral("   "));
    QVERIFY(m_screen->click("deviceRenameSave"));
    QVERIFY(isShown("deviceRenameDialog"));
    QVERIFY(!model()->property("loading").toBool());

    // Surrounding spaces go; the name is kept here and the list reloads with it.
    retype(QStringLiteral("  Kitchen tablet  "));
    QVERIFY(m_screen->click("deviceRenameSave"));
    QTRY_VERIFY(!isShown("deviceRenameDialog"));
    QVERIFY(pageLoaded());
    QCOMPARE(tilePart(1, "deviceName"), QStringLiteral("Kitchen tablet"));
    QCOMPARE(m_screen->account().api()->getDeviceNames().value(phone->deviceId()), QStringLiteral("Kitchen tablet"));
    QTRY_COMPARE(m_screen->backendRequests(kDevicesPath), 2);

    // Saving the name it already has changes nothing and loads nothing.
    QVERIFY(openDialogThroughSheet(1, "deviceSheetRename", "deviceRenameDialog"));
    QCOMPARE(text(item(QStringLiteral("deviceNameField"))), QStringLiteral("Kitchen tablet"));
    QVERIFY(m_screen->click("deviceRenameSave"));
    QTRY_VERIFY(!isShown("deviceRenameDialog"));
    QVERIFY(!model()->property("loading").toBool());

    // "Cancel" closes with nothing changed, whatever was typed.
    QVERIFY(openDialogThroughSheet(1, "deviceSheetRename", "deviceRenameDialog"));
    retype(QStringLiteral("Other"));
    QVERIFY(m_screen->click("deviceRenameCancel"));
    QTRY_VERIFY(!isShown("deviceRenameDialog"));
    QCOMPARE(m_screen->account().api()->getDeviceNames().value(phone->deviceId()), QStringLiteral("Kitchen tablet"));
    QCOMPARE(tilePart(1, "deviceName"), QStringLiteral("Kitchen tablet"));
    QTRY_COMPARE(m_screen->backendRequests(kDevicesPath), 2);

    // Another installation still sees the backend's name.
    QCOMPARE(phone->deviceNames(), (QStringList{QStringLiteral("linux"), QStringLiteral("Pixel 8")}));
}

// The field has the keyboard as the dialog opens: Enter saves as "Save" does, Escape cancels.
void DevicesScreenTest::renameByKeyboard()
{
    QVERIFY(startSignedIn());
    auto phone = joinAccount(QStringLiteral("Pixel 8"), QStringLiteral("android"));
    QVERIFY(phone);
    QVERIFY(openPage());
    QVERIFY(pageLoaded());

    QVERIFY(openDialogThroughSheet(1, "deviceSheetRename", "deviceRenameDialog"));
    QTRY_VERIFY(item(QStringLiteral("deviceNameField"))->hasActiveFocus());
    retype(QStringLiteral("Desk phone"));
    QTest::keyClick(m_screen->window(), Qt::Key_Return);
    QTRY_VERIFY(!isShown("deviceRenameDialog"));
    QVERIFY(pageLoaded());
    QCOMPARE(tilePart(1, "deviceName"), QStringLiteral("Desk phone"));

    QVERIFY(openDialogThroughSheet(1, "deviceSheetRename", "deviceRenameDialog"));
    QTRY_VERIFY(item(QStringLiteral("deviceNameField"))->hasActiveFocus());
    retype(QStringLiteral("Other"));
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    QTRY_VERIFY(!isShown("deviceRenameDialog"));
    QCOMPARE(m_screen->account().api()->getDeviceNames().value(phone->deviceId()), QStringLiteral("Desk phone"));
    QCOMPARE(tilePart(1, "deviceName"), QStringLiteral("Desk phone"));
}

void DevicesScreenTest::removalAsksFirstThenReloadsAndAnnounces()
{
    QVERIFY(startSignedIn());
    auto phone = joinAccount(QStringLiteral("Pixel 8"), QStringLiteral("android"));
    auto laptop = joinAccount(QStringLiteral("MacBook"), QStringLiteral("macOS"));
    QVERIFY(phone && laptop);
    const QByteArray removalPath = kDevicesPath + '/' + laptop->deviceId().toLatin1();
    QVERIFY(openPage());
    QVERIFY(pageLoaded());
    QCOMPARE(tileItem(2, "deviceIcon")->property("name").toString(), QStringLiteral("laptop"));

    QVERIFY(openDialogThroughSheet(2, "deviceSheetRemove", "deviceRemoveDialog"));
    QCOMPARE(pageObject("deviceRemoveDialog")->property("title").toString(), QStringLiteral("Remove Device"));
    QCOMPARE(text(item(QStringLiteral("deviceRemoveText"))),
             QStringLiteral("This device will be logged out and need to re-login."));
    saveScreenshot(m_screen->grab(), QStringLiteral("devices_remove_dialog"));

    // "Cancel" and Escape answer no.
    QVERIFY(m_screen->click("deviceRemoveCancel"));
    QTRY_VERIFY(!isShown("deviceRemoveDialog"));
    QVERIFY(openDialogThroughSheet(2, "deviceSheetRemove", "deviceRemoveDialog"));
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    QTRY_VERIFY(!isShown("deviceRemoveDialog"));
    QVERIFY(!model()->property("loading").toBool());
    QCOMPARE(m_screen->backendRequests(removalPath), 0);

    QVERIFY(openDialogThroughSheet(2, "deviceSheetRemove", "deviceRemoveDialog"));
    auto *notice = pageObject("devicesNotice");
    QSignalSpy displayed(notice, SIGNAL(displayed(QString)));
    QVERIFY(m_screen->click("deviceRemoveConfirm"));
    QTRY_COMPARE_WITH_TIMEOUT(displayed.count(), 1, kLoadMs);
    QCOMPARE(displayed[0][0].toString(), QStringLiteral("Device removed"));
    QCOMPARE(colourOf(findItemBelow(m_page.get(), QLatin1String("noticeBubble"))), QColor("#0E1417"));
    QTRY_COMPARE(m_screen->backendRequests(removalPath), 1);
    QTRY_COMPARE(m_screen->backendRequests(kDevicesPath), 2);
    QCOMPARE(text(item(QStringLiteral("devicesCount"))), QStringLiteral("2 of 3 devices"));
    QCOMPARE(tilePart(1, "deviceName"), QStringLiteral("Pixel 8"));
    QVERIFY(!tile(2));
    QCOMPARE(phone->deviceNames(), (QStringList{QStringLiteral("linux"), QStringLiteral("Pixel 8")}));
}

void DevicesScreenTest::refusedRemovalIsAnnouncedInRedWithoutReload()
{
    QVERIFY(startSignedIn());
    auto phone = joinAccount(QStringLiteral("Pixel 8"), QStringLiteral("android"));
    QVERIFY(phone);
    QVERIFY(openPage());
    QVERIFY(pageLoaded());
    // The phone leaves the account while the page still lists it: the backend has no such
    // device any more and refuses the removal.
    QCOMPARE(phone->removeDevice(phone->deviceId()), 204);

    QVERIFY(openDialogThroughSheet(1, "deviceSheetRemove", "deviceRemoveDialog"));
    auto *notice = pageObject("devicesNotice");
    QSignalSpy displayed(notice, SIGNAL(displayed(QString)));
    QVERIFY(m_screen->click("deviceRemoveConfirm"));
    QTRY_COMPARE_WITH_TIMEOUT(displayed.count(), 1, kLoadMs);
    QCOMPARE(displayed[0][0].toString(), QStringLiteral("Failed to remove device"));
    auto *bubble = findItemBelow(m_page.get(), QLatin1String("noticeBubble"));
    QCOMPARE(colourOf(bubble), QColor("#DC2626"));
    QTRY_COMPARE(bubble->opacity(), 1.0);
    const QImage image = m_screen->grab();
    saveScreenshot(image, QStringLiteral("devices_remove_failed"));
    COMPARE_COLOUR(pixel(image, sceneRect(bubble).topLeft() + QPoint(3, 3)), "#DC2626");

    QCOMPARE(m_screen->backendRequests(kDevicesPath), 1); // no reload
    QVERIFY(!model()->property("loading").toBool());
    QCOMPARE(tilePart(1, "deviceName"), QStringLiteral("Pixel 8"));
}

void DevicesScreenTest::failedLoadOffersRetry()
{
    QVERIFY(startSignedIn());
    auto phone = joinAccount(QStringLiteral("Pixel 8"), QStringLiteral("android"));
    QVERIFY(phone);
    // The phone removes this machine from the account: its token is refused from now on.
    QCOMPARE(phone->removeDevice(m_screen->account().api()->deviceId()), 204);

    QVERIFY(openPage());
    QVERIFY(pageLoaded());
    QVERIFY(item(QStringLiteral("devicesError"))->isVisible());
    QVERIFY(!item(QStringLiteral("devicesList"))->isVisible());
    QVERIFY(!item(QStringLiteral("devicesLoading"))->isVisible());
    QCOMPARE(text(item(QStringLiteral("devicesErrorText"))), QStringLiteral("Failed to load devices"));
    QCOMPARE(colourOf(item(QStringLiteral("devicesErrorText"))), QColor("#5F6B72")); // the grey of text
    saveScreenshot(m_screen->grab(), QStringLiteral("devices_error"));

    // "Retry" shows the loading view while the backend is held, then the error again.
    m_screen->pauseBackend();
    QVERIFY(m_screen->click("devicesRetry"));
    QVERIFY(item(QStringLiteral("devicesLoading"))->isVisible());
    QVERIFY(!item(QStringLiteral("devicesError"))->isVisible());
    m_screen->resumeBackend();
    QVERIFY(pageLoaded());
    QVERIFY(item(QStringLiteral("devicesError"))->isVisible());
    QTRY_COMPARE(m_screen->backendRequests(kDevicesPath), 2);

    // Signed in again, "Retry" brings the list; this machine now joined after the phone.
    // (The loading view was seen above; an unheld backend may answer within the click.)
    QVERIFY(tavrine::test::waitFor(m_screen->account().loginWithPin(m_accountId, kPin)));
    QVERIFY(m_screen->click("devicesRetry"));
    QVERIFY(pageLoaded());
    QVERIFY(item(QStringLiteral("devicesList"))->isVisible());
    QCOMPARE(tilePart(0, "deviceName"), QStringLiteral("Pixel 8"));
    QCOMPARE(tilePart(1, "deviceName"), QStringLiteral("This Device"));
    QVERIFY(tileItem(1, "deviceThisBadge")->isVisible());
}

void DevicesScreenTest::closeIsTheOwnersAndALatePageShowsNothing()
{
    QVERIFY(startSignedIn());
    auto phone = joinAccount(QStringLiteral("Pixel 8"), QStringLiteral("android"));
    QVERIFY(phone);
    QVERIFY(openPage());
    QVERIFY(pageLoaded());

    // The cross asks the owner to close the page; the page stays until the owner acts.
    QSignalSpy closeRequested(m_page.get(), SIGNAL(closeRequested()));
    QVERIFY(clickBelowPage("appBarClose"));
    QCOMPARE(closeRequested.count(), 1);
    QVERIFY(m_page->isVisible());

    // Closed while the removal waits for the backend: the removal still happens, nothing
    // follows it on screen and nothing reloads.
    QVERIFY(openDialogThroughSheet(1, "deviceSheetRemove", "deviceRemoveDialog"));
    const QByteArray removalPath = kDevicesPath + '/' + phone->deviceId().toLatin1();
    m_screen->pauseBackend();
    QVERIFY(m_screen->click("deviceRemoveConfirm"));
    closePage();
    m_screen->resumeBackend();
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->backendRequests(removalPath), 1, kLoadMs);

    // And one closed while it loads.
    m_screen->pauseBackend();
    QVERIFY(openPage());
    closePage();
    m_screen->resumeBackend();
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->backendRequests(kDevicesPath), 2, kLoadMs);

    // A new visit loads afresh and shows the account as it is now.
    QVERIFY(openPage());
    QVERIFY(pageLoaded());
    QTRY_COMPARE(m_screen->backendRequests(kDevicesPath), 3);
    QCOMPARE(text(item(QStringLiteral("devicesCount"))), QStringLiteral("1 of 3 devices"));
    QVERIFY(!findItemBelow(m_page.get(), QLatin1String("noticeBubble"))->isVisible());
}

TAVRINE_TEST_MAIN(DevicesScreenTest, QGuiApplication)
#include "tst_devices_screen.moc"
