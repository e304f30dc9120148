// The Account page over the real main window with the real services: the "No account" view,
// the ID shown and copied in capitals, the devices card for several device lists, and signing
// out (confirmed while disconnected and while connected, and cancelled) with the stand-in
// tunnel client.

#include "page_fixture.h"

#include "theme/app_theme.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// How long the "Copied" notice stays up.
constexpr qint64 kCopiedNoticeMs = 4000;
// Timer slack of a busy machine around a measured wait.
constexpr qint64 kTimerSlackMs = 300;
// Long enough for a sign-out that had wrongly started to show in the services.
constexpr int kNothingHappensMs = 1000;

// The rows below expect an ID this long to appear as its first 8 and last 4 characters, here
// "01234567...cdef". It goes first in the lists because the first entry is the one expected to be
// labelled "This device".
const QString kThisDevice = QStringLiteral("0123456789abcdef0123456789abcdef");

// Builds the bytes saved under "user_account" before the start. The device count is taken from the
// list, so the two cannot disagree: an empty list gives an empty array and a count of 0. The
// account ID goes in with its case unchanged, which the capitals test depends on.
QByteArray accountRecord(const QString &accountId, const QStringList &deviceIds)
{
    const QJsonObject record{{QStringLiteral("accountId"), accountId},
                             {QStringLiteral("deviceIds"), QJsonArray::fromStringList(deviceIds)},
                             {QStringLiteral("createdAt"), QStringLiteral("2026-01-02T03:04:05.000Z")},
                             {QStringLiteral("deviceCount"), int(deviceIds.size())}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// A null item gives "<missing>" instead of a crash, so a comparison fails with a readable value.
// An item without a "text" property gives an empty string.
QString text(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// Looks at the settings directly instead of asking the account service, so a test can tell the
// removal of the stored record from the service's own signed-in state, which changes later in a
// sign-out. Only the key's presence counts, not what it holds.
bool accountStored()
{
    return QSettings(QStringLiteral("Tavrine"), QStringLiteral("Tavrine")).contains(QStringLiteral("user_account"));
}

} // namespace

// Drives the page by mouse clicks and checks the outcome both in its items and in the services
// behind it. The account record has to be saved before the application starts, so each test calls
// startWith() itself instead of leaving the start to init(). Services that work asynchronously are
// waited for; what a click does at once is compared directly.
class AccountScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void withoutAccountShowsNoAccountAndNoCards();
    void idIsShownAndCopiedInCapitals();
    void devicesCardListsTheStoredDevices_data();
    void devicesCardListsTheStoredDevices();
    void manageDevicesAsksForTheDevicesPage();
    void confirmedSignOutWhileDisconnectedSignsOutAndCloses();
    void cancelledSignOutChangesNothing_data();
    void cancelledSignOutChangesNothing();
    void signOutWhileConnectedDisconnectsBeforeLoggingOut();
    void signOutCompletesAfterThePageIsGone();

private:
    bool startWith(std::optional<QByteArray> storedAccount);
    bool connect();
    bool openSignOutDialog();
    // Searched for through the QObject tree, because pageItem() only returns items. The page must
    // exist: after closePage() there is nothing to search from, so this must not be called then.
    QObject *signOutDialog() const { return m_screen->page()->findChild<QObject *>(QStringLiteral("accountSignOutDialog")); }

    // Owns the application and the page over it. Null between tests: startWith() fills it and
    // cleanup() empties it.
    std::unique_ptr<AccountPageFixture> m_screen;
};

// Runs once, ahead of all tests, so the fonts are in place before the first page is laid out.
void AccountScreenTest::initTestCase()
{
    AppTheme::installFonts();
}

void AccountScreenTest::init()
{
    // Qt Test forgets these patterns after each test function, so they are set again here and not
    // once in initTestCase(). QML warnings name their source, as in "qrc:/...qml", so a binding
    // error fails the test even when its checks pass; so does showPage()'s own warning about a
    // page that did not load.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void AccountScreenTest::cleanup()
{
    // Runs even after a check has returned early from a test, so the old application is gone
    // before the next startWith() builds another.
    m_screen.reset();
}

// Starts the application over the given record, or over none for std::nullopt, then shows the
// page. The order matters, since the page needs the running engine and window. False when either
// step fails, so callers wrap it in QVERIFY.
bool AccountScreenTest::startWith(std::optional<QByteArray> storedAccount)
{
    m_screen = std::make_unique<AccountPageFixture>(std::move(storedAccount));
    return m_screen->start() && m_screen->showAccountPage();
}

// Brings the tunnel up and waits, because the state changes asynchronously; false after
// kConnectMs. The name hides QObject::connect inside this class, which is why the signal
// connections below are written with the full QObject:: prefix.
bool AccountScreenTest::connect()
{
    m_screen->vpn().connectTunnel();
    return QTest::qWaitFor([this] { return m_screen->vpn().state() == VPNState::connected; }, kConnectMs);
}

bool AccountScreenTest::openSignOutDialog()
{
    if (!m_screen->click(m_screen->pageItem("accountSignOut")))
        return false;
    // Waiting for "opened" and not just "visible" keeps later clicks from reaching a dialog that
    // is still appearing.
    return QTest::qWaitFor([this] { return signOutDialog()->property("opened").toBool(); });
}

// Starts with no record at all. The cards and the sign-out button are still created, so they are
// checked as hidden, not as absent. The bar shows the back arrow here and the cross once there is
// an account.
void AccountScreenTest::withoutAccountShowsNoAccountAndNoCards()
{
    QVERIFY(startWith(std::nullopt));
    QVERIFY(!m_screen->account().isSignedIn());

    QVERIFY(m_screen->pageItem("accountEmpty")->isVisible());
    QCOMPARE(text(m_screen->pageItem("accountNoAccountTitle")), QStringLiteral("No account"));
    QCOMPARE(text(m_screen->pageItem("accountNoAccountHint")), QStringLiteral("Create one in Settings"));
    QVERIFY(!m_screen->pageItem("accountIdCard")->isVisible());
    QVERIFY(!m_screen->pageItem("accountDevicesCard")->isVisible());
    QVERIFY(!m_screen->pageItem("accountSignOut")->isVisible());
    auto *bar = m_screen->pageItem("accountBar");
    QCOMPARE(bar->property("title").toString(), QStringLiteral("Account"));
    QVERIFY(!findItemBelow(bar, QLatin1String("appBarClose"))->isVisible());
    saveScreenshot(m_screen->grab(), QStringLiteral("account_no_account"));

    // The usual back arrow asks the owner to close the page.
    QSignalSpy closeRequested(m_screen->page(), SIGNAL(closeRequested()));
    // The click is delivered before the call returns, so the signal can be counted at once. The
    // spy has to exist before it.
    QVERIFY(m_screen->click(findItemBelow(bar, QLatin1String("appBarBack"))));
    QCOMPARE(closeRequested.size(), 1);
}

void AccountScreenTest::idIsShownAndCopiedInCapitals()
{
    QVERIFY(startWith(accountRecord(QStringLiteral("ab12cd34ef56ab78"), {kThisDevice})));
    // Text left on the clipboard by an earlier run could otherwise satisfy the comparison below.
    QGuiApplication::clipboard()->clear();

    auto *bar = m_screen->pageItem("accountBar");
    QVERIFY(findItemBelow(bar, QLatin1String("appBarClose"))->isVisible());
    QVERIFY(!findItemBelow(bar, QLatin1String("appBarBack"))->isVisible());
    QVERIFY(!m_screen->pageItem("accountEmpty")->isVisible());
    auto *idText = m_screen->pageItem("accountIdText");
    QCOMPARE(text(idText), QStringLiteral("AB12CD34EF56AB78"));
    // QFont::family() gives the family that was asked for, so this checks the page's request, not
    // which font the glyphs came from.
    QCOMPARE(idText->property("font").value<QFont>().family(), QStringLiteral("JetBrains Mono"));
    QVERIFY(idText->property("font").value<QFont>().letterSpacing() > 0);

    auto *notice = m_screen->page()->findChild<QObject *>(QStringLiteral("accountNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->property("showing").toBool());
    QVERIFY(m_screen->click(m_screen->pageItem("accountCopyButton")));
    // Started just after the click, so a little later than the notice itself; the slack in the
    // lower bound below covers that.
    QElapsedTimer shown;
    shown.start();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("AB12CD34EF56AB78"));
    QVERIFY(notice->property("showing").toBool());
    QCOMPARE(notice->property("text").toString(), QStringLiteral("Copied"));
    auto *bubble = m_screen->pageItem("noticeBubble");
    // The notice counts as showing before its bubble is opaque. Waiting for full opacity keeps a
    // half-faded bubble out of the screenshot.
    QTRY_COMPARE(bubble->opacity(), 1.0); // faded in
    saveScreenshot(m_screen->grab(), QStringLiteral("account_copied"));

    // The notice goes by itself after its full four seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->property("showing").toBool(), int(kCopiedNoticeMs + kTimerSlackMs));
    // Guards against a notice that leaves too early: at least 4000 - 300 = 3700 ms must have
    // passed since the click. The upper limit of 4300 ms above runs from the start of that wait,
    // after the fade-in and the screenshot.
    QVERIFY2(shown.elapsed() >= kCopiedNoticeMs - kTimerSlackMs, qPrintable(QString::number(shown.elapsed())));
    // The stored ID itself is left as it was.
    QCOMPARE(m_screen->account().accountIdText(), QStringLiteral("ab12cd34ef56ab78"));
}

void AccountScreenTest::devicesCardListsTheStoredDevices_data()
{
    QTest::addColumn<QStringList>("deviceIds");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QStringList>("labels");
    // Runs parallel to "labels", one entry per row of the card. An ID longer than 12 characters
    // keeps its first 8 and last 4: the 13 of "abcdefghijklm" become "abcdefgh...jklm", dropping
    // only the "i", while at 12 those two pieces would already cover the whole ID.
    QTest::addColumn<QStringList>("shownIds");

    QTest::addRow("this device only") << QStringList{kThisDevice} << QStringLiteral("1/3")
                                      << QStringList{QStringLiteral("This device")}
                                      << QStringList{QStringLiteral("01234567...cdef")};
    // As after a refresh at start: the backend's account record carries no device list.
    QTest::addRow("none") << QStringList{} << QStringLiteral("0/3") << QStringList{} << QStringList{};
    QTest::addRow("three") << QStringList{kThisDevice, QStringLiteral("fedcba9876543210fedcba9876543210"),
                                          QStringLiteral("aaaaaaaabbbbbbbbccccccccdddddddd")}
                           << QStringLiteral("3/3")
                           << QStringList{QStringLiteral("This device"), QStringLiteral("Linked device"),
                                          QStringLiteral("Linked device")}
                           << QStringList{QStringLiteral("01234567...cdef"), QStringLiteral("fedcba98...3210"),
                                          QStringLiteral("aaaaaaaa...dddd")};
    // Too short to lose anything by shortening: shown whole, as are IDs of exactly 12.
    QTest::addRow("short ids") << QStringList{QStringLiteral("unknown"), QStringLiteral("abcdefghijkl"),
                                              QStringLiteral("abcdefghijklm")}
                               << QStringLiteral("3/3")
                               << QStringList{QStringLiteral("This device"), QStringLiteral("Linked device"),
                                              QStringLiteral("Linked device")}
                               << QStringList{QStringLiteral("unknown"), QStringLiteral("abcdefghijkl"),
                                              QStringLiteral("abcdefgh...jklm")};
}

void AccountScreenTest::devicesCardListsTheStoredDevices()
{
    QFETCH(QStringList, deviceIds);
    QFETCH(QString, badge);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, shownIds);
    QVERIFY(startWith(accountRecord(QStringLiteral("1234567890123456"), deviceIds)));

    auto *card = m_screen->pageItem("accountDevicesCard");
    QVERIFY(card && card->isVisible());
    QCOMPARE(findItemBelow(card, QLatin1String("accountDeviceBadge"))->property("text").toString(), badge);
    // With the "none" row the lists are empty and the loop does not run; the badge and the missing
    // row 0 are then the whole check.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Kept in a local because QLatin1String only points at the bytes, and the failure message
        // uses them too.
        const auto name = QStringLiteral("accountDeviceRow_%1").arg(i).toLatin1();
        auto *row = findItemBelow(card, QLatin1String(name));
        QVERIFY2(row && row->isVisible(), name.constData());
        QCOMPARE(row->property("label").toString(), labels[i]);
        QCOMPARE(row->property("shortId").toString(), shownIds[i]);
    }
    // The index after the last one expected: row 3 for three devices, row 0 for none. It must not
    // exist at all; being hidden is not enough.
    const auto oneTooMany = QStringLiteral("accountDeviceRow_%1").arg(labels.size()).toLatin1();
    QVERIFY(!findItemBelow(card, QLatin1String(oneTooMany)));
    saveScreenshot(m_screen->grab(), QStringLiteral("account_devices_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
}

void AccountScreenTest::manageDevicesAsksForTheDevicesPage()
{
    QVERIFY(startWith(accountRecord(QStringLiteral("1234567890123456"), {kThisDevice})));
    // The page is held as a plain QQuickItem, so its own signals have to be named by string and
    // not by member pointer.
    QSignalSpy devicesRequested(m_screen->page(), SIGNAL(devicesRequested()));
    QSignalSpy closeRequested(m_screen->page(), SIGNAL(closeRequested()));
    auto *button = m_screen->pageItem("accountManageDevices");
    QCOMPARE(button->height(), 48.0);
    QVERIFY(m_screen->click(button));
    QCOMPARE(devicesRequested.size(), 1);
    // Asking for the devices page must not also ask to close this one.
    QCOMPARE(closeRequested.size(), 0);

    // The two actions: full width, 48 high, 8 apart; sign-out outlined in red.
    auto *signOut = m_screen->pageItem("accountSignOut");
    QCOMPARE(signOut->height(), 48.0);
    QCOMPARE(signOut->width(), button->width());
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A button from 100
    // to 147 (48 high) with the next starting at 156 gives 156 - 147 - 1 = 8.
    QCOMPARE(sceneRect(signOut).top() - sceneRect(button).bottom() - 1, 8);
    const QImage image = m_screen->grab();
    // Samples the outline itself: the button's top row, 40 in from the left to stay clear of the
    // corner.
    COMPARE_COLOUR(pixel(image, QPoint(sceneRect(signOut).left() + 40, sceneRect(signOut).top())), "#DC2626");
}

void AccountScreenTest::confirmedSignOutWhileDisconnectedSignsOutAndCloses()
{
    QVERIFY(startWith(accountRecord(QStringLiteral("1234567890123456"), {kThisDevice})));
    QSignalSpy closeRequested(m_screen->page(), SIGNAL(closeRequested()));
    QVERIFY(openSignOutDialog());
    auto *dialog = signOutDialog();
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Sign Out"));
    QCOMPARE(dialog->property("text").toString(), QStringLiteral("You will be signed out and disconnected."));
    // The dialog's buttons are looked up with item(), not pageItem(), since a popup's content is
    // not placed below the page that declares it.
    QCOMPARE(text(m_screen->item("accountSignOutCancel")), QStringLiteral("Cancel"));
    QCOMPARE(text(m_screen->item("accountSignOutConfirm")), QStringLiteral("Sign Out"));
    QTRY_VERIFY(m_screen->item("accountSignOutConfirm")->isVisible());
    saveScreenshot(m_screen->grab(), QStringLiteral("account_sign_out_dialog"));

    QVERIFY(m_screen->click(m_screen->item("accountSignOutConfirm")));
    QTRY_COMPARE(closeRequested.size(), 1);
    QVERIFY(!accountStored()); // the logout had started when the page asked to close
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Waited for, unlike the stored record above: the record goes first and the service reports
    // the sign-out later.
    QTRY_VERIFY(!m_screen->account().isSignedIn());
    QCOMPARE(m_screen->vpn().state(), VPNState::disconnected);
    // Signing out while disconnected must not start a tunnel client.
    QCOMPARE(m_screen->clientPids().size(), 0);
    // The page, still shown until its owner pops it, follows the account away.
    QTRY_VERIFY(m_screen->pageItem("accountEmpty")->isVisible());
}

void AccountScreenTest::cancelledSignOutChangesNothing_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addRow("disconnected") << false;
    QTest::addRow("connected") << true;
}

void AccountScreenTest::cancelledSignOutChangesNothing()
{
    QFETCH(bool, connected);
    QVERIFY(startWith(accountRecord(QStringLiteral("1234567890123456"), {kThisDevice})));
    if (connected)
        QVERIFY(connect());
    const VPNState before = m_screen->vpn().state();
    QSignalSpy closeRequested(m_screen->page(), SIGNAL(closeRequested()));
    // The spies are created after connect(), so the changes made while connecting are not counted
    // against the cancel.
    QSignalSpy accountChanged(&m_screen->account(), &AccountService::changed);
    QSignalSpy vpnChanged(&m_screen->vpn(), &VPNService::stateChanged);

    QVERIFY(openSignOutDialog());
    QTRY_VERIFY(m_screen->item("accountSignOutCancel")->isVisible());
    QVERIFY(m_screen->click(m_screen->item("accountSignOutCancel")));
    QTRY_VERIFY(!signOutDialog()->property("visible").toBool());
    // That something does not happen cannot be polled for, so a fixed second is given to a
    // sign-out started by mistake.
    QTest::qWait(kNothingHappensMs);

    QCOMPARE(closeRequested.size(), 0);
    QCOMPARE(accountChanged.size(), 0);
    QVERIFY(m_screen->account().isSignedIn());
    QVERIFY(accountStored());
    QCOMPARE(m_screen->vpn().state(), before);
    // A connected tunnel may emit stateChanged for its figures alone, so the count of signals is
    // only meaningful while disconnected. When connected, the client process is checked instead;
    // signal 0 is not delivered and only reports whether the process exists.
    if (connected) {
        QCOMPARE(m_screen->clientPids().size(), 1);
        QCOMPARE(::kill(pid_t(m_screen->clientPids().first()), 0), 0); // the client still runs
    } else {
        QCOMPARE(vpnChanged.size(), 0);
    }
    QVERIFY(m_screen->pageItem("accountIdCard")->isVisible());
}

void AccountScreenTest::signOutWhileConnectedDisconnectsBeforeLoggingOut()
{
    QVERIFY(startWith(accountRecord(QStringLiteral("1234567890123456"), {kThisDevice})));
    QVERIFY(connect());
    // Noted now, while the client runs, to check at the end that this very process has gone.
    const qint64 client = m_screen->clientPids().first();

    // What happened, in order: the controller's states and the account's sign-out; and whether
    // the stored account (the logout's first step removes it) was still there when the tunnel
    // was down.
    QStringList events;
    // Has to be sampled inside the handler at the moment the tunnel is down; by the time the test
    // itself looks, the logout has already removed the record.
    bool storedWhenDisconnected = false;
    QObject::connect(&m_screen->vpn(), &VPNService::stateChanged, m_screen->page(), [&] {
        const QString entry = vpnStateText(m_screen->vpn().state());
        // Repeats of the same state are dropped, so the list holds transitions only, and the
        // stored account is sampled on the first "disconnected" and not again on an immediate
        // repeat.
        if (!events.isEmpty() && events.last() == entry)
            return;
        events.append(entry);
        if (m_screen->vpn().state() == VPNState::disconnected)
            storedWhenDisconnected = accountStored();
    });
    QObject::connect(&m_screen->account(), &AccountService::changed, m_screen->page(), [&] {
        // Recorded once, however often the service reports a change while signed out.
        if (!m_screen->account().isSignedIn() && !events.contains(QStringLiteral("signed out")))
            events.append(QStringLiteral("signed out"));
    });
    QSignalSpy closeRequested(m_screen->page(), SIGNAL(closeRequested()));

    QVERIFY(openSignOutDialog());
    auto *confirm = m_screen->item("accountSignOutConfirm");
    QTRY_VERIFY(confirm->isVisible());
    QVERIFY(m_screen->click(confirm));
    // While the tunnel comes down the dialog stays, its buttons disabled.
    QTRY_COMPARE(m_screen->vpn().state(), VPNState::disconnecting);
    QVERIFY(signOutDialog()->property("visible").toBool());
    // With both buttons disabled, the sign-out can be neither confirmed twice nor cancelled
    // halfway.
    QVERIFY(!confirm->isEnabled());
    QVERIFY(!m_screen->item("accountSignOutCancel")->isEnabled());
    QCOMPARE(closeRequested.size(), 0);

    // Given the connection's time limit instead of the default one, because the page only asks to
    // close after the tunnel is down.
    QTRY_COMPARE_WITH_TIMEOUT(closeRequested.size(), 1, kConnectMs);
    QCOMPARE(m_screen->vpn().state(), VPNState::disconnected);
    QVERIFY(!accountStored()); // the logout had started when the page asked to close
    QTRY_VERIFY(!signOutDialog()->property("visible").toBool());
    QTRY_VERIFY(events.contains(QStringLiteral("signed out")));
    QVERIFY2(storedWhenDisconnected, "the logout started before the tunnel was down");
    // (Before the sign-out, the connected tunnel's figures may have changed: "connected".)
    events.removeAll(QStringLiteral("VPNState.connected"));
    // Compares the whole list, so a missing, repeated or misplaced step fails as well.
    QCOMPARE(events, (QStringList{QStringLiteral("VPNState.disconnecting"), QStringLiteral("VPNState.disconnected"),
                                  QStringLiteral("signed out")}));
    // A process that has ended but has not been reaped still answers signal 0, so this is polled
    // and not checked once.
    QTRY_VERIFY(::kill(pid_t(client), 0) != 0); // the client is gone
}

void AccountScreenTest::signOutCompletesAfterThePageIsGone()
{
    QVERIFY(startWith(accountRecord(QStringLiteral("1234567890123456"), {kThisDevice})));
    QVERIFY(connect());
    QVERIFY(openSignOutDialog());
    auto *confirm = m_screen->item("accountSignOutConfirm");
    QTRY_VERIFY(confirm->isVisible());
    QVERIFY(m_screen->click(confirm));
    // Makes sure the page is destroyed in the middle of the flow, neither before the sign-out
    // began nor after it finished.
    QTRY_COMPARE(m_screen->vpn().state(), VPNState::disconnecting);

    // The page (and its flow) goes while the tunnel comes down: the sign-out still completes,
    // and nothing is left to touch the page.
    m_screen->closePage();
    TRY_STATE(*m_screen, VPNState::disconnected, kConnectMs);
    // From here on only the services are asked, since the dialog and the page no longer exist. The
    // stored record needs no wait of its own, as it is removed before the service reports the
    // sign-out.
    QTRY_VERIFY(!m_screen->account().isSignedIn());
    QVERIFY(!accountStored());
}

TAVRINE_TEST_MAIN(AccountScreenTest, QGuiApplication)
#include "tst_account_screen.moc"
