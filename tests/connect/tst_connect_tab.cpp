// The Connect tab in the real window with the real services: the state chip and the connect
// button through every state, the statistics card only while connected, the sign-in sheet
// instead of a connection without an account, the map that only selects, the location
// picker that reconnects, and the line that says traffic is blocked while the kill switch's
// block outlives the tunnel.

#include "screen_fixture.h"

#include "services/tunnel/kill_switch_firewall.h"
#include "services/locations/server_catalogue.h"
#include "theme/app_theme.h"
#include "widgets/world_map.h"

#include <QAccessible>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QPainter>
#include <QQmlComponent>
#include <QTemporaryDir>

#include <cmath>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// The picker's pause between tearing the tunnel down and connecting again (the controller's).
constexpr qint64 kSwitchPauseMs = 500;
// Timer slack of a busy machine on either side of a measured gap.
constexpr qint64 kTimerSlackMs = 30;
// Long enough for a reconnection to have started if a map tap had caused one.
constexpr int kNoReconnectWindowMs = 1500;
// The kill switch's monitor, quick enough to notice a lost tunnel within a test.
constexpr std::chrono::milliseconds kQuickMonitor{300};

const QString kBlockedText = QStringLiteral("Traffic is blocked until the VPN connects.");

// How the tab was brought into the state a row looks at.
enum class Approach {
    connected,      // connected with the kill switch on
    restarting,     // the client was lost; the monitor's restart is under way
    restartFailed,  // the client was lost and the restart failed
    lostUnguarded,  // the client was lost with the kill switch off
};

QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

const world_map::Site &siteCoded(const char *code)
{
    for (const auto &site : world_map::sites()) {
        if (site.code == code)
            return site;
    }
    qFatal("no site %s", code);
}

} // namespace

Q_DECLARE_METATYPE(Approach)

class ConnectTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void withoutAccountConnectOpensTheSignInSheet_data();
    void withoutAccountConnectOpensTheSignInSheet();
    void noSelectionReadsNoneSelected();
    void buttonChipAndStatisticsFollowTheState();
    void glowBreathesOnlyWhileOnScreen();
    void failedConnectLeavesAnEnabledConnectButton();
    void mapTapSelectsWithoutReconnecting();
    void pickerWhileConnectedReconnectsAfterThePause();
    void pickerWhileDisconnectedSelectsAndConnects();
    void pickerDragsBetweenItsLimits();
    void keyboardReachesSelectorPickerAndButton();
    void blockedLineFollowsBlockAndState_data();
    void blockedLineFollowsBlockAndState();
    void blockedTabConnectsAgainOrLiftsTheBlock_data();
    void blockedTabConnectsAgainOrLiftsTheBlock();

private:
    bool startWith(ScreenOptions options);
    bool connectThroughTheButton();
    QObject *picker() const { return m_screen->object("locationPicker"); }
    bool reach(Approach approach);
    void killClient() const;

    std::unique_ptr<ScreenFixture> m_screen;
    QTemporaryDir m_noSystemBus;
};

void ConnectTabTest::initTestCase()
{
    AppTheme::installFonts();
    // A system bus that does not exist: no system service on this machine answers in place of
    // the one a case shows missing.
    QVERIFY(m_noSystemBus.isValid());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_noSystemBus.filePath(QStringLiteral("bus"))));
}

void ConnectTabTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void ConnectTabTest::cleanup()
{
    m_screen.reset();
}

bool ConnectTabTest::startWith(ScreenOptions options)
{
    m_screen = std::make_unique<ScreenFixture>(std::move(options));
    return m_screen->start();
}

bool ConnectTabTest::connectThroughTheButton()
{
    if (!m_screen->click("connectButton"))
        return false;
    return QTest::qWaitFor([this] { return m_screen->vpn().state() == VPNState::connected; }, kConnectMs);
}

void ConnectTabTest::withoutAccountConnectOpensTheSignInSheet_data()
{
    QTest::addColumn<bool>("controllerReachable");
    QTest::addRow("tunnel controller at hand") << true;
#ifndef Q_OS_WIN
    // Signed out, the button asks nothing of the controller: a system service that is not
    // running does not keep the sheet shut.
    QTest::addRow("system service not running") << false;
#endif
}

void ConnectTabTest::withoutAccountConnectOpensTheSignInSheet()
{
    QFETCH(bool, controllerReachable);
    ScreenOptions options{Backend::Sandbox, false, {}};
    if (!controllerReachable)
        options.tunnelHost = TunnelHost::systemService;
    QVERIFY(startWith(std::move(options)));
    QVERIFY(!m_screen->account().isSignedIn());
    QCOMPARE(m_screen->vpn().controllerReachable(), controllerReachable);
    QCOMPARE(text(m_screen->item("connectButton")), QStringLiteral("Connect"));
    QVERIFY(m_screen->item("connectButton")->isEnabled());

    QVERIFY(m_screen->click("connectButton"));
    QTRY_VERIFY(m_screen->object("signInSheet"));
    QTRY_VERIFY(m_screen->object("signInSheet")->property("opened").toBool());
    QCOMPARE(m_screen->vpn().state(), VPNState::disconnected); // no connect was tried
    QCOMPARE(m_screen->clientRuns(), 0);
}

void ConnectTabTest::noSelectionReadsNoneSelected()
{
    // The controller always selects a location while it has any, so an empty selection is
    // shown here through the tab's own parts, fed as the tab feeds them.
    QVERIFY(startWith({Backend::Unreachable, false, {}}));
    QQmlComponent component(&m_screen->app().engine());
    component.setData(R"(
        import QtQuick
        import Tavrine
        Column {
            width: 380
            MapCard { objectName: "emptyCard"; width: 380; locations: VPNService.locations; selectedId: ""; hasSelection: false }
            LocationSelector { objectName: "emptySelector"; width: 380; hasSelection: false }
        })",
                      QUrl(QStringLiteral("qrc:/test/EmptySelection.qml")));
    std::unique_ptr<QObject> scene(component.create());
    QVERIFY2(scene, qPrintable(component.errorString()));
    auto *root = qobject_cast<QQuickItem *>(scene.get());
    root->setParentItem(m_screen->window()->contentItem());
    root->setZ(100);

    auto *card = findItemBelow(root, QLatin1String("emptyCard"));
    auto *selector = findItemBelow(root, QLatin1String("emptySelector"));
    QCOMPARE(text(findItemBelow(card, QLatin1String("mapCardName"))), QStringLiteral("None selected"));
    QCOMPARE(text(findItemBelow(selector, QLatin1String("selectorCode"))), QStringLiteral("--"));
    QCOMPARE(text(findItemBelow(selector, QLatin1String("selectorName"))), QStringLiteral("Select a server"));
    QCOMPARE(findItemBelow(card, QLatin1String("worldMap"))->property("selectedId").toString(), QString());

    // And no site is lit: the map paints exactly as a map with no selection.
    auto *map = findItemBelow(card, QLatin1String("worldMap"));
    const QImage shown = m_screen->grab().copy(sceneRect(map));
    QImage expected(shown.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&expected);
        paintWorldMap(painter, QSizeF(map->width(), map->height()), MapData{builtInServers(), std::nullopt});
    }
    int lit = 0;
    for (const auto &site : world_map::sites()) {
        const QPoint centre = world_map::sitePosition(site, map->size()).toPoint();
        if (shown.pixelColor(centre) != expected.pixelColor(centre))
            ++lit;
    }
    QCOMPARE(lit, 0);
}

void ConnectTabTest::buttonChipAndStatisticsFollowTheState()
{
    QVERIFY(startWith({Backend::Unreachable, true, {}}));
    auto &vpn = m_screen->vpn();
    auto *button = m_screen->item("connectButton");
    auto *spinner = m_screen->item("connectSpinner");
    auto *chip = m_screen->item("stateLabel");
    auto *dot = m_screen->item("stateDot");
    auto *glow = m_screen->item("stateGlow");
    auto *stats = m_screen->item("statsCard");
    QVERIFY(button && spinner && chip && dot && glow && stats);

    auto checkLook = [&](const char *buttonText, bool enabled, bool spinning, const char *chipText,
                         const char *chipColour, const char *dotColour, bool statsShown) {
        QCOMPARE(text(button), QString::fromLatin1(buttonText));
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(spinner->isVisible(), spinning);
        QCOMPARE(text(chip), QString::fromLatin1(chipText));
        QCOMPARE(chip->property("color").value<QColor>(), QColor(chipColour));
        QCOMPARE(dot->property("color").value<QColor>(), QColor(dotColour));
        QCOMPARE(stats->isVisible(), statsShown);
        QCOMPARE(glow->isVisible(), statsShown);
    };

    // Disconnected.
    // The labels' greys and amber are the text roles (muted, amberText), darker than the dots'.
    checkLook("Connect", true, false, "DISCONNECTED", "#5F6B72", "#C2C8CA", false);
    QImage image = m_screen->grab();
    saveScreenshot(image, QStringLiteral("connect_disconnected"));
    COMPARE_COLOUR(pixel(image, sceneRect(button).topLeft() + QPoint(6, 6)), "#163F8F");

    // Connecting: a spinner and "Connecting...", and a press does nothing.
    QVERIFY(m_screen->click("connectButton"));
    QTRY_COMPARE(vpn.state(), VPNState::connecting);
    checkLook("Connecting...", false, true, "CONNECTING", "#B45309", "#D97706", false);
    image = m_screen->grab();
    COMPARE_COLOUR(pixel(image, sceneRect(button).topLeft() + QPoint(6, 6)), "#7E8A91");
    QVERIFY(m_screen->click("connectButton"));

    // Connected: "Disconnect" in ink, the glow breathing with the window's pulse, statistics.
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    checkLook("Disconnect", true, false, "CONNECTED", "#1C7A52", "#1C7A52", true);
    QCOMPARE(m_screen->clientRuns(), 1); // the press while connecting started nothing
    const qreal pulse = m_screen->item("homeScreen")->property("pulse").toReal();
    QCOMPARE(glow->opacity(), 0.4 + 0.3 * pulse);
    // The figures follow the once-a-second tick; a loaded machine may see a later second first.
    QTRY_VERIFY_WITH_TIMEOUT(text(m_screen->item("statsDuration")) != QStringLiteral("00:00:00"), 3000);
    QCOMPARE(text(m_screen->item("statsDuration")), vpn.stats().formattedDuration());
    QCOMPARE(text(m_screen->item("statsUpload")), vpn.stats().formattedSent());
    QCOMPARE(text(m_screen->item("statsDownload")), vpn.stats().formattedReceived());
    image = m_screen->grab();
    saveScreenshot(image, QStringLiteral("connect_connected"));
    COMPARE_COLOUR(pixel(image, sceneRect(button).topLeft() + QPoint(6, 6)), "#0E1417");

    // Disconnecting: the words alone, and the statistics go at once.
    QVERIFY(m_screen->click("connectButton"));
    QTRY_COMPARE(vpn.state(), VPNState::disconnecting);
    checkLook("Disconnecting...", false, false, "DISCONNECTED", "#5F6B72", "#C2C8CA", false);

    TRY_STATE(*m_screen, VPNState::disconnected, kConnectMs);
    checkLook("Connect", true, false, "DISCONNECTED", "#5F6B72", "#C2C8CA", false);
}

void ConnectTabTest::glowBreathesOnlyWhileOnScreen()
{
    // 0 to 1 in 2 s and back in 2 s, in step with the clock since the window was made.
    constexpr int kPeriodMs = 4000;
    constexpr int kSlackMs = 1000;
    // The pulse moves in steps of at most 600 ms, 0.3 of its range, and a value is read up to
    // a step late.
    constexpr qreal kPulseTolerance = 0.35;
    constexpr int kSamples = 6;
    constexpr int kSampleGapMs = 350;
    // Away from the Connect tab for a time that is not a whole number of periods.
    constexpr int kAwayMs = 1300;
    QVERIFY(startWith({Backend::Unreachable, true, {}}));
    auto *home = m_screen->item("homeScreen");
    auto *glow = m_screen->item("stateGlow");
    auto pulse = [home] { return home->property("pulse").toReal(); };
    auto running = [home] { return home->property("pulseRunning").toBool(); };
    // Where the breathing should be by the clock.
    const auto epochMs = home->property("_pulseEpochMs").toDouble();
    auto byTheClock = [epochMs] {
        const qreal phase = 2.0 * std::fmod(double(QDateTime::currentMSecsSinceEpoch()) - epochMs, kPeriodMs) / kPeriodMs;
        return phase <= 1.0 ? phase : 2.0 - phase;
    };
    auto followsTheClock = [&] {
        const qreal shown = pulse();
        const qreal expected = byTheClock();
        if (std::abs(shown - expected) < kPulseTolerance)
            return true;
        qWarning("pulse %f, by the clock %f", shown, expected);
        return false;
    };
    QVERIFY(!running()); // disconnected: no glow, nothing to animate

    QVERIFY(connectThroughTheButton());
    QVERIFY(running());
    // It breathes all the way, and keeps to the clock.
    QTRY_VERIFY_WITH_TIMEOUT(pulse() > 0.7, kPeriodMs + kSlackMs);
    QTRY_VERIFY_WITH_TIMEOUT(pulse() < 0.3, kPeriodMs + kSlackMs);
    for (int i = 0; i < kSamples; ++i) {
        QVERIFY(followsTheClock());
        QTest::qWait(kSampleGapMs);
    }
    QCOMPARE(glow->opacity(), 0.4 + 0.3 * pulse());

    // Another tab hides the glow: the pulse rests, and picks up where the clock is on return.
    QVERIFY(m_screen->click("navLocations"));
    QTRY_VERIFY(!running());
    const qreal resting = pulse();
    QTest::qWait(kAwayMs);
    QCOMPARE(pulse(), resting);
    QVERIFY(m_screen->click("navConnect"));
    QTRY_VERIFY(running());
    QVERIFY(followsTheClock()); // the first step is taken at once

    // A hidden window shows no glow either.
    m_screen->window()->hide();
    QTRY_VERIFY(!running());
    m_screen->window()->show();
    QTRY_VERIFY(running());

    // Disconnected again: no glow.
    QVERIFY(m_screen->click("connectButton"));
    TRY_STATE(*m_screen, VPNState::disconnected, kConnectMs);
    QVERIFY(!running());
}

void ConnectTabTest::failedConnectLeavesAnEnabledConnectButton()
{
    QVERIFY(startWith({Backend::Unreachable, true, {}}));
    qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "0"); // the client ends at once: the start fails
    QVERIFY(m_screen->click("connectButton"));
    TRY_STATE(*m_screen, VPNState::error, kConnectMs);
    qunsetenv("USQUE_STANDIN_EXIT_AFTER_MS");

    QCOMPARE(text(m_screen->item("connectButton")), QStringLiteral("Connect"));
    QVERIFY(m_screen->item("connectButton")->isEnabled());
    QCOMPARE(text(m_screen->item("stateLabel")), QStringLiteral("DISCONNECTED"));
    QCOMPARE(m_screen->item("stateLabel")->property("color").value<QColor>(), QColor("#5F6B72"));
    QCOMPARE(m_screen->item("stateDot")->property("color").value<QColor>(), QColor("#C2C8CA"));
    QVERIFY(!m_screen->item("statsCard")->isVisible());
}

void ConnectTabTest::mapTapSelectsWithoutReconnecting()
{
    QVERIFY(startWith({Backend::Sandbox, true, {}}));
    auto &vpn = m_screen->vpn();
    QTRY_COMPARE_WITH_TIMEOUT(vpn.servers().size(), 6, kConnectMs); // the sandbox's catalogue
    QVERIFY(connectThroughTheButton());
    QCOMPARE(vpn.selectedServerId(), QStringLiteral("sbx-reykjavik"));
    StateRecorder states(vpn);

    auto *map = m_screen->item("worldMap");
    const QPointF stockholm = world_map::sitePosition(siteCoded("STO"), map->size());
    QTest::mouseClick(m_screen->window(), Qt::LeftButton, {}, map->mapToScene(stockholm).toPoint());

    QCOMPARE(vpn.selectedServerId(), QStringLiteral("sbx-stockholm"));
    QCOMPARE(text(m_screen->item("mapCardName")), QStringLiteral("Sandbox Stockholm"));
    QCOMPARE(text(m_screen->item("selectorName")), QStringLiteral("Sandbox Stockholm"));
    QCOMPARE(text(m_screen->item("selectorCode")), QStringLiteral("SE"));
    QCOMPARE(map->property("selectedId").toString(), QStringLiteral("sbx-stockholm"));

    QVERIFY(!QTest::qWaitFor([&] { return vpn.state() != VPNState::connected; }, kNoReconnectWindowMs));
    QCOMPARE(states.states(), QList<VPNState>{VPNState::connected});
    QCOMPARE(m_screen->clientRuns(), 1);
}

void ConnectTabTest::pickerWhileConnectedReconnectsAfterThePause()
{
    QVERIFY(startWith({Backend::Sandbox, true, {}}));
    auto &vpn = m_screen->vpn();
    QTRY_COMPARE_WITH_TIMEOUT(vpn.servers().size(), 6, kConnectMs);
    QVERIFY(connectThroughTheButton());

    QVERIFY(m_screen->click("locationSelector"));
    QTRY_VERIFY(picker()->property("opened").toBool());
    QVERIFY(m_screen->item("willReconnectBadge")->isVisible());
    const int windowHeight = m_screen->window()->height();
    QCOMPARE(qRound(picker()->property("height").toReal()), qRound(windowHeight * 0.6));
    // Every location in list order, the selected one tinted and checked.
    qreal previousY = -1;
    for (const auto &server : vpn.servers()) {
        auto *row = m_screen->item(qPrintable(QStringLiteral("pickerRow_") + server.id));
        QVERIFY2(row, qPrintable(server.id));
        const bool selected = server.id == vpn.selectedServerId();
        QCOMPARE(row->property("selected").toBool(), selected);
        QCOMPARE(row->property("fill").value<QColor>(), selected ? QColor("#E7ECF7") : QColor(Qt::transparent));
        QCOMPARE(bool(findItemBelow(row, QLatin1String("selectedMark"))), selected);
        QVERIFY(row->mapToScene(QPointF()).y() > previousY);
        previousY = row->mapToScene(QPointF()).y();
    }
    saveScreenshot(m_screen->grab(), QStringLiteral("connect_picker"));

    // The row of the location already selected: still a full reconnection, with the pause.
    StateRecorder states(vpn);
    QVERIFY(m_screen->click("pickerRow_sbx-reykjavik"));
    QTRY_VERIFY(!picker()->property("visible").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->clientRuns(), 2, kConnectMs);
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
    QCOMPARE(states.states(), (QList<VPNState>{VPNState::connected, VPNState::disconnecting, VPNState::disconnected,
                                               VPNState::connecting, VPNState::connected}));
    const qint64 pause = states.gap(VPNState::disconnected, VPNState::connecting);
    QVERIFY2(pause >= kSwitchPauseMs - kTimerSlackMs, qPrintable(QString::number(pause)));
    QCOMPARE(vpn.selectedServerId(), QStringLiteral("sbx-reykjavik"));
}

void ConnectTabTest::pickerWhileDisconnectedSelectsAndConnects()
{
    QVERIFY(startWith({Backend::Sandbox, true, {}}));
    auto &vpn = m_screen->vpn();
    QTRY_COMPARE_WITH_TIMEOUT(vpn.servers().size(), 6, kConnectMs);

    QVERIFY(m_screen->click("locationSelector"));
    QTRY_VERIFY(picker()->property("opened").toBool());
    QVERIFY(!m_screen->item("willReconnectBadge")->isVisible());

    QVERIFY(m_screen->click("pickerRow_sbx-nairobi"));
    QCOMPARE(vpn.selectedServerId(), QStringLiteral("sbx-nairobi"));
    QCOMPARE(vpn.state(), VPNState::connecting);
    QTRY_VERIFY(!picker()->property("visible").toBool());
    QCOMPARE(text(m_screen->item("selectorName")), QStringLiteral("Sandbox Nairobi"));
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
}

void ConnectTabTest::pickerDragsBetweenItsLimits()
{
    QVERIFY(startWith({Backend::Unreachable, false, {}}));
    QVERIFY(m_screen->click("locationSelector"));
    QTRY_VERIFY(picker()->property("opened").toBool());
    const qreal windowHeight = m_screen->window()->height();
    auto sheetHeight = [this] { return picker()->property("height").toReal(); };

    // Grab the sheet by its title row and drag: far up stops at 0.85, down to 0.3.
    auto drag = [this, &sheetHeight](int dy) {
        const QPoint start(m_screen->window()->width() / 2,
                           int(m_screen->window()->height() - sheetHeight() + 30));
        QTest::mousePress(m_screen->window(), Qt::LeftButton, {}, start);
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i)
            QTest::mouseMove(m_screen->window(), start + QPoint(0, dy * i / kSteps));
        QTest::mouseRelease(m_screen->window(), Qt::LeftButton, {}, start + QPoint(0, dy));
    };
    drag(int(windowHeight * 0.35)); // past the minimum: it settles back at 0.3
    QTRY_COMPARE(qRound(sheetHeight()), qRound(windowHeight * 0.3));
    drag(-int(windowHeight));
    QTRY_COMPARE(qRound(sheetHeight()), qRound(windowHeight * 0.85));
    // At full height a drag on the list scrolls the list and leaves the sheet as it is...
    auto *list = m_screen->item("pickerList");
    const QPoint inList = sceneCentre(list);
    QTest::mousePress(m_screen->window(), Qt::LeftButton, {}, inList);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(m_screen->window(), inList - QPoint(0, 20 * i));
    QTest::mouseRelease(m_screen->window(), Qt::LeftButton, {}, inList - QPoint(0, 200));
    QTRY_VERIFY(list->property("contentY").toReal() > 0);
    QCOMPARE(qRound(sheetHeight()), qRound(windowHeight * 0.85));
    // ...while the title row still drags it down.
    drag(int(windowHeight * 0.55));
    QTRY_COMPARE(qRound(sheetHeight()), qRound(windowHeight * 0.3));
    QVERIFY(picker()->property("opened").toBool());
}

void ConnectTabTest::keyboardReachesSelectorPickerAndButton()
{
    QVERIFY(startWith({Backend::Unreachable, true, {}}));
    auto *window = m_screen->window();
    auto tabTo = [window](QQuickItem *target) { return tavrine::test::tabTo(window, target, 20); };

    auto *selector = m_screen->item("locationSelector");
    QCOMPARE(accessibleName(selector), QStringLiteral("Switch Location: US East"));
    QVERIFY(tabTo(selector));
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY(picker()->property("opened").toBool());

    auto *row = m_screen->item("pickerRow_uk-london");
    QCOMPARE(accessibleName(row), QStringLiteral("UK London"));
    QVERIFY(tabTo(row));
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY(!picker()->property("visible").toBool());
    QCOMPARE(m_screen->vpn().selectedServerId(), QStringLiteral("uk-london"));
    TRY_STATE(*m_screen, VPNState::connected, kConnectMs);

    auto *button = m_screen->item("connectButton");
    QCOMPARE(accessibleName(button), QStringLiteral("Disconnect"));
    QVERIFY(tabTo(button));
    QTest::keyClick(window, Qt::Key_Enter);
    TRY_STATE(*m_screen, VPNState::disconnected, kConnectMs);
}

void ConnectTabTest::killClient() const
{
    const auto pids = m_screen->clientPids();
    if (!pids.isEmpty())
        ::kill(pid_t(pids.last()), SIGKILL);
}

bool ConnectTabTest::reach(Approach approach)
{
    if (!startWith({Backend::Unreachable, true, {}, {}, {}, kQuickMonitor}))
        return false;
    auto &vpn = m_screen->vpn();
    if (approach == Approach::lostUnguarded)
        vpn.setKillSwitch(false);
    if (!connectThroughTheButton())
        return false;
    switch (approach) {
    case Approach::connected:
        return true;
    case Approach::restarting: {
        // The restart's client needs its grace period before it counts as up: long enough to look.
        const int runs = m_screen->clientRuns();
        killClient();
        return QTest::qWaitFor([&] { return vpn.state() == VPNState::connecting && m_screen->clientRuns() > runs; },
                               kConnectMs);
    }
    case Approach::restartFailed:
        qputenv("USQUE_STANDIN_EXIT_AFTER_MS", "0"); // the restarted client ends at once
        killClient();
        return QTest::qWaitFor([&] { return vpn.state() == VPNState::disconnected; }, kConnectMs);
    case Approach::lostUnguarded:
        killClient();
        return QTest::qWaitFor([&] { return vpn.state() == VPNState::disconnected; }, kConnectMs);
    }
    return false;
}

void ConnectTabTest::blockedLineFollowsBlockAndState_data()
{
    QTest::addColumn<Approach>("approach");
    QTest::addColumn<VPNState>("state");
    QTest::addColumn<bool>("blocking");
    QTest::addColumn<bool>("lineShown");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<bool>("buttonEnabled");

    QTest::addRow("connected") << Approach::connected << VPNState::connected << true << false
                               << QStringLiteral("Disconnect") << true;
    QTest::addRow("restart under way") << Approach::restarting << VPNState::connecting << true << true
                                       << QStringLiteral("Connecting...") << false;
    QTest::addRow("restart failed") << Approach::restartFailed << VPNState::disconnected << true << true
                                    << QStringLiteral("Connect") << true;
    QTest::addRow("lost with the kill switch off") << Approach::lostUnguarded << VPNState::disconnected << false
                                                   << false << QStringLiteral("Connect") << true;
}

void ConnectTabTest::blockedLineFollowsBlockAndState()
{
    QFETCH(Approach, approach);
    QFETCH(VPNState, state);
    QFETCH(bool, blocking);
    QFETCH(bool, lineShown);
    QFETCH(QString, buttonText);
    QFETCH(bool, buttonEnabled);
    if (blocking && ::geteuid() != 0)
        QSKIP("the kill switch blocks only with the right to change the firewall (root; CI runs as root)");

    const bool reached = reach(approach);
    qunsetenv("USQUE_STANDIN_EXIT_AFTER_MS");
    QVERIFY2(reached, qPrintable(QStringLiteral("state %1, last error \"%2\"")
                                     .arg(vpnStateText(m_screen->vpn().state()), m_screen->lastError())));
    QCOMPARE(m_screen->vpn().state(), state);
    QCOMPARE(m_screen->vpn().blocking(), blocking);

    auto *card = m_screen->item("blockedCard");
    auto *button = m_screen->item("connectButton");
    QVERIFY(card && button);
    QCOMPARE(card->isVisible(), lineShown);
    QCOMPARE(text(m_screen->item("blockedLine")), kBlockedText);
    QCOMPARE(accessibleName(m_screen->item("blockedLine")), kBlockedText);
    QCOMPARE(m_screen->item("liftBlockButton")->isVisible(), lineShown);
    QCOMPARE(text(m_screen->item("liftBlockButton")), QStringLiteral("Disconnect"));
    QCOMPARE(text(button), buttonText);
    QCOMPARE(button->isEnabled(), buttonEnabled);
    QCOMPARE(m_screen->item("statsCard")->isVisible(), state == VPNState::connected);
    if (!lineShown)
        return;

    // At the window's usual and smallest size: the line sits below the button, inside the
    // page, its text clear of its action and whole.
    auto *window = m_screen->window();
    auto *line = m_screen->item("blockedLine");
    for (const QSize size : {window->size(), window->minimumSize()}) {
        window->resize(size);
        QTRY_COMPARE(window->contentItem()->width(), qreal(size.width()));
        const QImage shown = m_screen->grab(); // lays the window out at this size
        const QRect cardRect = sceneRect(card);
        QVERIFY(cardRect.top() >= sceneRect(button).bottom());
        QVERIFY2(cardRect.right() <= size.width(),
                 qPrintable(QStringLiteral("card right %1, window %2").arg(cardRect.right()).arg(size.width())));
        QVERIFY(sceneRect(line).right() <= sceneRect(m_screen->item("liftBlockButton")).left());
        QVERIFY(sceneRect(line).bottom() <= cardRect.bottom());
        QVERIFY(!line->property("truncated").toBool());
        saveScreenshot(shown, QStringLiteral("connect_blocked_%1_%2")
                                  .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))
                                  .arg(size.width()));
    }
}

void ConnectTabTest::blockedTabConnectsAgainOrLiftsTheBlock_data()
{
    QTest::addColumn<bool>("pressConnect");
    QTest::addRow("Connect tries again") << true;
    QTest::addRow("Disconnect lifts the block") << false;
}

void ConnectTabTest::blockedTabConnectsAgainOrLiftsTheBlock()
{
    QFETCH(bool, pressConnect);
    if (::geteuid() != 0)
        QSKIP("the kill switch blocks only with the right to change the firewall (root; CI runs as root)");
    const bool reached = reach(Approach::restartFailed);
    qunsetenv("USQUE_STANDIN_EXIT_AFTER_MS");
    QVERIFY(reached);
    auto &firewall = m_screen->vpn();
    auto *card = m_screen->item("blockedCard");
    QVERIFY(card->isVisible());
    const int runs = m_screen->clientRuns();

    if (pressConnect) {
        // The block holds while the tunnel comes back; the line goes once it is up.
        QVERIFY(m_screen->click("connectButton"));
        TRY_STATE(*m_screen, VPNState::connected, kConnectMs);
        QCOMPARE(m_screen->clientRuns(), runs + 1);
        QVERIFY(firewall.blocking());
    } else {
        QVERIFY(m_screen->click("liftBlockButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!firewall.blocking(), kConnectMs);
        QCOMPARE(m_screen->vpn().state(), VPNState::disconnected);
        QCOMPARE(m_screen->clientRuns(), runs); // nothing was started
    }
    QVERIFY(!card->isVisible());
}

TAVRINE_TEST_MAIN(ConnectTabTest, QGuiApplication)
#include "tst_connect_tab.moc"
