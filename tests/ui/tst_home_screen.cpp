// The main window as the application shows it: title, the three kept-alive tabs, the
// navigation bar, and the notice that reports the connection controller's errors once.

#include "build_settings.h"
#include "main/tavrine_app.h"
#include "services/connection/vpn_service.h"
#include "test_environment.h"
#include "theme/app_theme.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tavrine::test;

namespace {

// The text the service holds after a connect without an account. It is matched against
// errorMessageText and against the notice's displayed signal, so a change of wording in the
// application has to be made here too.
const QString kNoAccountMessage = QStringLiteral("Create an account to connect.");
// Has to follow the window's own duration: the timing test accepts a notice that goes away between
// about 2950 and 5000 ms after it appears.
constexpr int kErrorNoticeMs = 3000; // how long the window shows a controller error
// Slack for the notice's own fade and a busy machine.
constexpr int kNoticeSlackMs = 2000;

} // namespace

// Each test function and each data row gets an application of its own, built in init and destroyed
// in cleanup, so the selected tab and the service's error state start afresh.
class HomeScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowIsTitledAndOpensOnConnect();
    void otherTabsAreBuiltAfterTheFirstFrame();
    void navigationSwitchesTabsAndKeepsThemAlive();
    void navigationAnswersTheKeyboard_data();
    void navigationAnswersTheKeyboard();
    void pulseRestsWithoutAGlow();
    void errorIsShownOncePerFrame_data();
    void errorIsShownOncePerFrame();
    void laterErrorIsShownAgain();
    void errorNoticeGoesAwayAfterThreeSeconds();
    void errorIsShownOverAFullPage();

private:
    // Searches the window anew on each call. A null result means that the item does not exist yet,
    // which init relies on to tell when the other tabs are built.
    QQuickItem *item(const char *name) const { return findItem(m_window, name); }
    void click(const char *name);
    // Runs the queue of posted events up to this point, which includes the window's
    // after-the-frame error check.
    void flushQueuedCalls();

    std::unique_ptr<tavrine::TavrineApp> m_app;
    // Borrowed from the engine inside m_app, so it is usable only between init and cleanup.
    QQuickWindow *m_window = nullptr;
    // Whether the Locations or Settings tab existed before the window's first frame.
    bool m_otherTabsBeforeFirstFrame = false;
};

void HomeScreenTest::initTestCase()
{
    tavrine::AppTheme::installFonts();
}

void HomeScreenTest::init()
{
    // Qt Test forgets the pattern when a test function ends, so it is set again here. It comes
    // before the application is built so that a QML warning raised while the screens load fails
    // the test as well.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
    m_app = std::make_unique<tavrine::TavrineApp>();
    QVERIFY(m_app->show());
    m_window = qobject_cast<QQuickWindow *>(m_app->engine().rootObjects().first());
    QVERIFY(m_window);
    // Has to be read before the wait below, which runs the event loop and so lets the first frame
    // appear and the other two tabs be built. The test function itself would look too late.
    m_otherTabsBeforeFirstFrame = item("serversScreen") || item("settingsScreen");
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The Locations and Settings tabs are built once the first frame is on screen.
    QTRY_VERIFY(item("serversScreen") && item("settingsScreen"));
}

void HomeScreenTest::cleanup()
{
    m_window = nullptr;
    m_app.reset();
}

void HomeScreenTest::click(const char *name)
{
    auto *target = item(name);
    QVERIFY2(target, name);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, sceneCentre(target));
}

void HomeScreenTest::flushQueuedCalls()
{
    bool reached = false;
    // Events posted with equal priority are delivered in the order they were posted, so once this
    // call has run, those queued before it have run too. No guessed delay is needed.
    QMetaObject::invokeMethod(qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(reached);
}

void HomeScreenTest::windowIsTitledAndOpensOnConnect()
{
    QCOMPARE(m_window->title(), QStringLiteral("Tavrine VPN"));
    QVERIFY(m_window->width() < m_window->height()); // portrait
    QCOMPARE(item("homeScreen")->property("tabIndex").toInt(), 0);

    auto *connect = item("connectTab");
    auto *servers = item("serversScreen");
    auto *settings = item("settingsScreen");
    QVERIFY(connect && servers && settings); // all three exist once the first frame is shown
    QVERIFY(connect->isVisible());
    QVERIFY(!servers->isVisible());
    QVERIFY(!settings->isVisible());

    auto *navBar = item("navBar");
    QCOMPARE(navBar->height(), 65.0); // 64 plus the 1-pixel line above it
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. In a window 800
    // high, a 65-pixel bar flush with the edge has its top at 735 and its bottom at 799.
    QCOMPARE(sceneRect(navBar).bottom(), m_window->height() - 1);
    for (const auto &[name, label] : {std::pair{"navConnect", "Connect"}, std::pair{"navLocations", "Locations"},
                                      std::pair{"navSettings", "Settings"}}) {
        auto *accessible = QAccessible::queryAccessibleInterface(item(name));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QString::fromLatin1(label));
    }

    const QImage image = m_window->grabWindow();
    saveScreenshot(image, QStringLiteral("home_connect"));
    // Page background, and the bar's white with its grey top line.
    COMPARE_COLOUR(pixel(image, QPoint(m_window->width() - 5, m_window->height() / 2)), "#ECEEF0");
    const QRect bar = sceneRect(navBar);
    COMPARE_COLOUR(pixel(image, QPoint(2, bar.top())), "#D8DCDD");
    COMPARE_COLOUR(pixel(image, QPoint(2, bar.top() + 4)), "#FFFFFF");

    // A build against the local sandbox backend carries an amber strip across the top.
    auto *sandbox = item("sandboxBadge");
    QVERIFY(sandbox);
    // The strip has to exist in every build; the build flag decides only whether it is shown.
    QCOMPARE(sandbox->isVisible(), tavrine::build::kIsSandbox);
    if (tavrine::build::kIsSandbox) {
        QVERIFY(sandbox->height() >= 16);
        COMPARE_COLOUR(pixel(image, sceneRect(sandbox).topLeft() + QPoint(2, 2)), "#D97706");
    }
}

void HomeScreenTest::otherTabsAreBuiltAfterTheFirstFrame()
{
    // The first frame shows the Connect tab alone and comes sooner without the other two.
    QVERIFY(!m_otherTabsBeforeFirstFrame);
    QVERIFY(item("homeScreen")->property("firstFrameShown").toBool());
}

void HomeScreenTest::navigationSwitchesTabsAndKeepsThemAlive()
{
    // A QPointer turns null when its object is destroyed, so a tab that was thrown away and built
    // again fails the null check in the loop, even if a new item has taken its name.
    QPointer<QQuickItem> connect = item("connectTab");
    QPointer<QQuickItem> servers = item("serversScreen");
    QPointer<QQuickItem> settings = item("settingsScreen");
    auto *home = item("homeScreen");

    struct Step
    {
        const char *destination;
        int tabIndex;
        QQuickItem *visiblePage;
        const char *screenshot;
    };
    // Ends on Connect so that the first page, hidden for two steps, has to come back. A null
    // screenshot name means no picture is saved.
    const Step steps[] = {{"navLocations", 1, servers, "home_locations"},
                          {"navSettings", 2, settings, "home_settings"},
                          {"navConnect", 0, connect, nullptr}};
    for (const auto &step : steps) {
        click(step.destination);
        QTRY_COMPARE(home->property("tabIndex").toInt(), step.tabIndex);
        for (QQuickItem *page : {connect.data(), servers.data(), settings.data()}) {
            QVERIFY(page); // never rebuilt
            QCOMPARE(page->isVisible(), page == step.visiblePage);
        }
        if (step.screenshot)
            saveScreenshot(m_window->grabWindow(), QString::fromLatin1(step.screenshot));
    }
    QCOMPARE(item("connectTab"), connect.data());
}

void HomeScreenTest::navigationAnswersTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addRow("Return") << int(Qt::Key_Return);
    QTest::addRow("Enter") << int(Qt::Key_Enter);
    QTest::addRow("Space") << int(Qt::Key_Space);
}

void HomeScreenTest::navigationAnswersTheKeyboard()
{
    QFETCH(int, key);
    auto *target = item("navSettings");
    // Tab reaches the destination within a few presses.
    constexpr int kMaxTabs = 10;
    // Stops as soon as the destination has focus. The bound keeps a focus chain that does not lead
    // there from looping for ever; the check after the loop then reports it.
    for (int i = 0; i < kMaxTabs && !target->hasActiveFocus(); ++i)
        QTest::keyClick(m_window, Qt::Key_Tab);
    QVERIFY(target->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key(key));
    QTRY_COMPARE(item("homeScreen")->property("tabIndex").toInt(), 2);
    QVERIFY(item("settingsScreen")->isVisible());
}

void HomeScreenTest::pulseRestsWithoutAGlow()
{
    // Disconnected, nothing shows the pulse: it is not animated (tst_connect_tab watches it
    // breathe while connected).
    constexpr int kWatchMs = 500;
    auto *home = item("homeScreen");
    QVERIFY(!home->property("pulseRunning").toBool());
    // The flag alone would miss something else moving the value, so the value is also compared
    // across half a second.
    const qreal before = home->property("pulse").toReal();
    QTest::qWait(kWatchMs);
    QCOMPARE(home->property("pulse").toReal(), before);
}

void HomeScreenTest::errorIsShownOncePerFrame_data()
{
    QTest::addColumn<int>("failuresInOneFrame");
    QTest::addColumn<bool>("clearedInTheSameFrame");
    QTest::addColumn<int>("expectedNotices");
    QTest::addRow("one failure") << 1 << false << 1;
    // Both failures come before the event loop runs again, so the window's check finds one message
    // and shows one notice.
    QTest::addRow("two failures in one frame") << 2 << false << 1;
    QTest::addRow("cleared before the frame ends") << 1 << true << 0;
}

void HomeScreenTest::errorIsShownOncePerFrame()
{
    QFETCH(int, failuresInOneFrame);
    QFETCH(bool, clearedInTheSameFrame);
    QFETCH(int, expectedNotices);

    auto *notice = item("errorNotice");
    QVERIFY(notice);
    // The notice is held as a plain QQuickItem, which has no displayed member to point at, so the
    // signal is looked up by its signature at run time.
    QSignalSpy displayed(notice, SIGNAL(displayed(QString)));
    auto &vpn = m_app->vpnService();

    // Without an account every connect fails at once with the same message.
    for (int i = 0; i < failuresInOneFrame; ++i)
        vpn.connectTunnel();
    // The event loop has not run since the failure, so the window has not yet shown and cleared
    // the message.
    QCOMPARE(vpn.errorMessageText(), kNoAccountMessage);
    if (clearedInTheSameFrame)
        vpn.clearError();
    // After this the window's check has run, so the counts below are final. For the row that was
    // cleared, it is what makes a count of zero mean something.
    flushQueuedCalls();

    QCOMPARE(displayed.count(), expectedNotices);
    QCOMPARE(vpn.errorMessageText(), QString()); // shown means cleared
    QVERIFY(vpn.state() == tavrine::VPNState::error); // clearing leaves the state alone
    if (expectedNotices > 0) {
        QCOMPARE(displayed.first().first().toString(), kNoAccountMessage);
        QVERIFY(notice->property("showing").toBool());
        QTRY_COMPARE(notice->findChild<QQuickItem *>(QStringLiteral("noticeBubble"))->opacity(), 1.0);
        saveScreenshot(m_window->grabWindow(), QStringLiteral("home_error_notice"));
    } else {
        QVERIFY(!notice->property("showing").toBool());
    }
}

void HomeScreenTest::laterErrorIsShownAgain()
{
    auto *notice = item("errorNotice");
    QSignalSpy displayed(notice, SIGNAL(displayed(QString)));
    auto &vpn = m_app->vpnService();

    vpn.connectTunnel();
    QTRY_COMPARE(displayed.count(), 1);
    QCOMPARE(vpn.errorMessageText(), QString());

    // The message is word for word the same as before, so a window that skipped a text it had
    // already shown would stay silent here.
    vpn.connectTunnel();
    QTRY_COMPARE(displayed.count(), 2);
    QCOMPARE(displayed.last().first().toString(), kNoAccountMessage);
    QCOMPARE(vpn.errorMessageText(), QString());
}

void HomeScreenTest::errorNoticeGoesAwayAfterThreeSeconds()
{
    auto *notice = item("errorNotice");
    QSignalSpy displayed(notice, SIGNAL(displayed(QString)));
    m_app->vpnService().connectTunnel();
    QTRY_COMPARE(displayed.count(), 1);
    // The clock starts when the signal is noticed, which may be a little after the notice
    // appeared, so the check below lets the measured time fall 50 ms short.
    QElapsedTimer shown;
    shown.start();

    QTRY_VERIFY_WITH_TIMEOUT(!notice->property("showing").toBool(), kErrorNoticeMs + kNoticeSlackMs);
    QVERIFY2(shown.elapsed() >= kErrorNoticeMs - 50, qPrintable(QString::number(shown.elapsed())));
}

void HomeScreenTest::errorIsShownOverAFullPage()
{
    auto *stack = item("pageStack");
    QVERIFY(QMetaObject::invokeMethod(stack, "openPage", Q_ARG(QVariant, QStringLiteral("terms"))));
    QTRY_VERIFY(item("termsPage") && item("termsPage")->isVisible());
    QTRY_VERIFY(!item("homeScreen")->isVisible()); // the stack hides what lies under a page

    auto *notice = item("errorNotice");
    QSignalSpy displayed(notice, SIGNAL(displayed(QString)));
    m_app->vpnService().connectTunnel();
    QTRY_COMPARE(displayed.count(), 1);
    QVERIFY(notice->isVisible());
    // A notice lying under the page would still report itself visible, so the stacking order is
    // checked as well.
    QVERIFY(notice->z() > stack->z());
    QTRY_COMPARE(notice->findChild<QQuickItem *>(QStringLiteral("noticeBubble"))->opacity(), 1.0);
    const auto bubble = sceneRect(notice->findChild<QQuickItem *>(QStringLiteral("noticeBubble")));
    QVERIFY(bubble.bottom() <= m_window->height());
    saveScreenshot(m_window->grabWindow(), QStringLiteral("home_error_over_page"));
}

TAVRINE_TEST_MAIN(HomeScreenTest, QGuiApplication)
#include "tst_home_screen.moc"
