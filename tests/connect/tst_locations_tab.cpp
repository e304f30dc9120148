// The Locations tab in the real window with the real services: the count line and the rows
// from the built-in catalogue and from the sandbox backend's, the selected mark, and what a
// tap does in each state of the tunnel (only a tunnel that is up is taken down and brought up
// again, at once).

#include "screen_fixture.h"

#include "services/locations/server_catalogue.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QGuiApplication>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// The Connect tab's picker waits this long between tear-down and connect; this tab does not.
constexpr qint64 kSwitchPauseMs = 500;

// A null item yields "<missing>" instead of a crash, so a comparison on an item that does not
// exist fails with a readable value, and a QTRY comparison that looks the item up again picks it
// up once it appears.
QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// The state the tunnel is driven to before the row is tapped; the last test branches on it twice,
// once to get there and once to check the gap.
enum class TunnelAtTap { Disconnected, Connecting, Connected };

} // namespace

// Lets addColumn and QFETCH carry the enum in a QVariant. It has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(TunnelAtTap)

class LocationsTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void builtInCatalogueIsListedInOrder();
    void backendCatalogueReplacesTheRows();
    void storedChoiceMissingFromTheBackendMarksNoRow();
    void tapSelectsAndReconnectsOnlyWhenConnected_data();
    void tapSelectsAndReconnectsOnlyWhenConnected();
    void keyboardSelectsARow();

private:
    // Returns a bool instead of asserting, so that the QVERIFY around the call ends the test
    // itself and not just the helper.
    bool startOnTheTab(ScreenOptions options);
    // Null when the window has no row for that id; shownRows() and markedRows() rely on this to
    // skip servers without a row.
    QQuickItem *row(const QString &id) const
    {
        return m_screen->item(qPrintable(QStringLiteral("locationRow_") + id));
    }
    // Rows in screen order, each as "<code> <name>", and the ids of the marked ones.
    QStringList shownRows() const;
    QStringList markedRows() const;

    // Built by startOnTheTab() and dropped in cleanup(), so each test and each data row gets a
    // fresh window and services.
    std::unique_ptr<ScreenFixture> m_screen;
};

void LocationsTabTest::initTestCase()
{
    AppTheme::installFonts();
}

void LocationsTabTest::init()
{
    // Qt forgets these patterns after each test function, so they are set here and not in
    // initTestCase(). A warning that mentions a QML file or its URL then fails the running test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void LocationsTabTest::cleanup()
{
    // Runs after a failed test too, so no window or tunnel state leaks into the next one.
    m_screen.reset();
}

bool LocationsTabTest::startOnTheTab(ScreenOptions options)
{
    m_screen = std::make_unique<ScreenFixture>(std::move(options));
    // The click is tried only if the start succeeded. The wait below matters because rows are
    // tapped and measured by their place on the screen.
    if (!m_screen->start() || !m_screen->click("navLocations"))
        return false;
    return QTest::qWaitFor([this] { return m_screen->item("serversScreen")->isVisible(); });
}

QStringList LocationsTabTest::shownRows() const
{
    // Servers are looked up in the service's order but sorted by the y of their rows, so the
    // result shows the order on screen and not that of the model. Pairs compare y first and the
    // text only on a tie.
    QList<QPair<qreal, QString>> rows;
    for (const auto &server : m_screen->vpn().servers()) {
        auto *item = row(server.id);
        // A server without a row is left out, which makes the list too short and fails the
        // comparison in the test.
        if (!item)
            continue;
        // The origin of the row is mapped to the scene, so rows compare in one coordinate system.
        // Code and name both come from the row itself: "US" and "US East" give "US US East".
        rows.append({item->mapToScene(QPointF()).y(),
                     item->property("server").value<ServerConfig>().countryCode + QLatin1Char(' ') + text(item)});
    }
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (const auto &[y, name] : rows)
        names.append(name);
    return names;
}

QStringList LocationsTabTest::markedRows() const
{
    QStringList marked;
    for (const auto &server : m_screen->vpn().servers()) {
        auto *item = row(server.id);
        if (item && item->property("selected").toBool()) {
            marked.append(server.id);
            // A row flagged as selected must also look selected. If the exact tint or the check is
            // missing, an extra entry goes in, and a list such as {"us-east", "(without tint or
            // check)"} no longer equals the expected single id.
            if (item->property("fill").value<QColor>() != QColor("#E7ECF7")
                || !findItemBelow(item, QLatin1String("selectedMark")))
                marked.append(QStringLiteral("(without tint or check)"));
        }
    }
    return marked;
}

void LocationsTabTest::builtInCatalogueIsListedInOrder()
{
    QVERIFY(startOnTheTab({Backend::Unreachable, false, {}}));
    QCOMPARE(text(m_screen->item("locationsCount")), QStringLiteral("All 13 locations available"));
    QStringList expected;
    for (const auto &server : builtInServers())
        expected.append(server.countryCode + QLatin1Char(' ') + server.name);
    QCOMPARE(shownRows(), expected);
    // The expected list comes from builtInServers() and would follow any change there; these two
    // literals pin the ends of the catalogue itself.
    QCOMPARE(shownRows().first(), QStringLiteral("US US East"));
    QCOMPARE(shownRows().last(), QStringLiteral("FR France Paris"));
    // No choice was stored, so this is the default mark.
    QCOMPARE(markedRows(), QStringList{QStringLiteral("us-east")});
    saveScreenshot(m_screen->grab(), QStringLiteral("locations"));
}

void LocationsTabTest::backendCatalogueReplacesTheRows()
{
    QVERIFY(startOnTheTab({Backend::Sandbox, false, {}}));
    // The backend's list arrives some time after the window is up, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(text(m_screen->item("locationsCount")), QStringLiteral("All 6 locations available"),
                              kConnectMs);
    // The count changes with the model; the rows take their places at the next polish.
    QTRY_COMPARE(shownRows(), (QStringList{"IS Sandbox Reykjavik", "SE Sandbox Stockholm", "KE Sandbox Nairobi",
                                       "MX Sandbox Mexico City", "AR Sandbox Buenos Aires", "NZ Sandbox Auckland"}));
    // Again nothing was stored, and the default mark is now on a row of the new list.
    QCOMPARE(markedRows(), QStringList{QStringLiteral("sbx-reykjavik")});
    saveScreenshot(m_screen->grab(), QStringLiteral("locations_backend"));
}

void LocationsTabTest::storedChoiceMissingFromTheBackendMarksNoRow()
{
    QVERIFY(startOnTheTab({Backend::Sandbox, false, QStringLiteral("us-east")}));
    QTRY_COMPARE_WITH_TIMEOUT(text(m_screen->item("locationsCount")), QStringLiteral("All 6 locations available"),
                              kConnectMs);
    QCOMPARE(m_screen->vpn().selectedServerId(), QStringLiteral("us-east")); // kept, but not listed
    QCOMPARE(markedRows(), QStringList());
}

void LocationsTabTest::tapSelectsAndReconnectsOnlyWhenConnected_data()
{
    // Each row gives the starting state, the tapped id, the full state history and the total of
    // client runs, including the run the test starts itself.
    QTest::addColumn<TunnelAtTap>("tunnel");
    QTest::addColumn<QString>("tapped");
    QTest::addColumn<QList<VPNState>>("states"); // from the tap on
    QTest::addColumn<int>("clientRuns");

    QTest::addRow("disconnected: only the mark moves")
        << TunnelAtTap::Disconnected << "uk-london" << QList<VPNState>{VPNState::disconnected} << 0;
    QTest::addRow("connecting: the running connect goes on")
        << TunnelAtTap::Connecting << "jp-tokyo" << QList<VPNState>{VPNState::connecting, VPNState::connected} << 1;
    // The history begins with the state at the tap, so a reconnect has five entries, from
    // connected back to connected. It counts two client runs: the first connect and the one after
    // the tap.
    const QList<VPNState> reconnection{VPNState::connected, VPNState::disconnecting, VPNState::disconnected,
                                       VPNState::connecting, VPNState::connected};
    QTest::addRow("connected, another row: reconnects") << TunnelAtTap::Connected << "uk-london" << reconnection << 2;
    QTest::addRow("connected, the selected row: still reconnects")
        << TunnelAtTap::Connected << "us-east" << reconnection << 2;
}

void LocationsTabTest::tapSelectsAndReconnectsOnlyWhenConnected()
{
    QFETCH(TunnelAtTap, tunnel);
    QFETCH(QString, tapped);
    QFETCH(QList<VPNState>, states);
    QFETCH(int, clientRuns);

    QVERIFY(startOnTheTab({Backend::Unreachable, true, {}}));
    auto &vpn = m_screen->vpn();
    if (tunnel != TunnelAtTap::Disconnected) {
        vpn.connectTunnel();
        // The state changes within the call. The connecting case goes straight on to the tap, so
        // that it lands while the connect is still running.
        QCOMPARE(vpn.state(), VPNState::connecting);
    }
    if (tunnel == TunnelAtTap::Connected)
        TRY_STATE(*m_screen, VPNState::connected, kConnectMs);

    // Created after the starting state is reached and before the tap; earlier, the history would
    // also hold the steps of the first connect.
    StateRecorder recorder(vpn);
    QVERIFY(m_screen->click(qPrintable(QStringLiteral("locationRow_") + tapped)));
    // Selection and mark follow the tap at once, whatever the tunnel does next.
    QCOMPARE(vpn.selectedServerId(), tapped);
    QCOMPARE(markedRows(), QStringList{tapped});

    QTRY_COMPARE_WITH_TIMEOUT(m_screen->clientRuns(), clientRuns, kConnectMs);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.states(), states, kConnectMs);
    if (tunnel == TunnelAtTap::Connected) {
        // Straight from down to up again: no pause in between.
        const qint64 gap = recorder.gap(VPNState::disconnected, VPNState::connecting);
        // The bound is 250 ms, half the picker's pause: a 500 ms wait would fail clearly, while
        // normal scheduling delay still passes. A negative gap fails as well.
        QVERIFY2(gap >= 0 && gap < kSwitchPauseMs / 2, qPrintable(QString::number(gap)));
    }
    // The reconnect must not have put the old choice back.
    QCOMPARE(vpn.selectedServerId(), tapped);
}

void LocationsTabTest::keyboardSelectsARow()
{
    QVERIFY(startOnTheTab({Backend::Unreachable, false, {}}));
    auto *target = row(QStringLiteral("de-frankfurt"));
    auto *accessible = QAccessible::queryAccessibleInterface(target);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Germany Frankfurt"));
    constexpr int kMaxTabs = 30;
    // The bound ends the loop if the row can't be reached with Tab; the check below then reports
    // it.
    for (int i = 0; i < kMaxTabs && !target->hasActiveFocus(); ++i)
        QTest::keyClick(m_screen->window(), Qt::Key_Tab);
    QVERIFY(target->hasActiveFocus());
    QTest::keyClick(m_screen->window(), Qt::Key_Space);
    QCOMPARE(m_screen->vpn().selectedServerId(), QStringLiteral("de-frankfurt"));
    // Focus stayed on the Frankfurt row after Space, so one Tab reaches the row after it. Space
    // and Return are thus both shown to select.
    QTest::keyClick(m_screen->window(), Qt::Key_Tab);
    QTest::keyClick(m_screen->window(), Qt::Key_Return);
    QCOMPARE(markedRows(), QStringList{QStringLiteral("jp-tokyo")}); // the next row
}

TAVRINE_TEST_MAIN(LocationsTabTest, QGuiApplication)
#include "tst_locations_tab.moc"
