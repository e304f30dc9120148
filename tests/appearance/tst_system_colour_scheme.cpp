// Dark mode follows the desktop. The freedesktop portal's colour scheme is read over D-Bus and
// followed while the application runs, against a stand-in portal (python3-dbusmock) on a
// private session bus: the reader, the Settings choice on top of it (System follows the
// desktop, Light and Dark do not), and the whole window turning dark and back while it is shown.

#include "portal_standin.h"
#include "screen_fixture.h"
#include "test_settings.h"

#include "platform/linux/portal_colour_scheme.h"
#include "theme/app_theme.h"
#include "theme/appearance.h"

#include <QApplication>
#include <QSignalSpy>

using namespace tavrine;
using namespace tavrine::test;
using platform::SystemColourSchemeReader;
using platform::SystemColourPreference;

namespace {

// A change on the bus reaches the application well within this.
constexpr int kChangeMs = 5000;

constexpr uint kPortalNone = 0;
constexpr uint kPortalDark = 1;
constexpr uint kPortalLight = 2;

} // namespace

class SystemColourSchemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void readsWhatTheDesktopSaysAtStart_data();
    void readsWhatTheDesktopSaysAtStart();
    void followsTheDesktopLive();
    void withoutAPortalThereIsNoPreference();
    void choiceInSettingsComesFirst();
    void windowTurnsDarkAndBackLive();

private:
    std::unique_ptr<PortalStandin> m_portal;
};

void SystemColourSchemeTest::initTestCase()
{
    AppTheme::installFonts();
    if (const auto why = PortalStandin::missing(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

void SystemColourSchemeTest::init()
{
    m_portal = std::make_unique<PortalStandin>();
}

void SystemColourSchemeTest::readsWhatTheDesktopSaysAtStart_data()
{
    QTest::addColumn<uint>("portal");
    QTest::addColumn<int>("expected");
    QTest::addRow("dark") << kPortalDark << int(SystemColourPreference::dark);
    QTest::addRow("light") << kPortalLight << int(SystemColourPreference::light);
    QTest::addRow("no preference") << kPortalNone << int(SystemColourPreference::none);
}

// Known before the first frame: a dark desktop never sees the window light first.
void SystemColourSchemeTest::readsWhatTheDesktopSaysAtStart()
{
    QFETCH(uint, portal);
    QFETCH(int, expected);
    QVERIFY(m_portal->start(portal));
    const auto reader = platform::portalColourSchemeReader(m_portal->connection());
    QCOMPARE(int(reader->preference()), expected);
}

void SystemColourSchemeTest::followsTheDesktopLive()
{
    QVERIFY(m_portal->start(kPortalLight));
    const auto reader = platform::portalColourSchemeReader(m_portal->connection());
    QSignalSpy changed(reader.get(), &SystemColourSchemeReader::preferenceChanged);

    QVERIFY(m_portal->setScheme(kPortalDark));
    QTRY_COMPARE_WITH_TIMEOUT(reader->preference(), SystemColourPreference::dark, kChangeMs);
    QVERIFY(m_portal->setScheme(kPortalNone));
    QTRY_COMPARE_WITH_TIMEOUT(reader->preference(), SystemColourPreference::none, kChangeMs);
    QCOMPARE(changed.count(), 2);

    // Another of the portal's settings changing is no change of scheme.
    QVERIFY(m_portal->setting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1));
    QVERIFY(m_portal->setting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1));
    QVERIFY(m_portal->setScheme(kPortalLight)); // a change that does count, to know the others arrived
    QTRY_COMPARE_WITH_TIMEOUT(reader->preference(), SystemColourPreference::light, kChangeMs);
    QCOMPARE(changed.count(), 3);
}

// A session without a portal (a plain window manager, CI): no preference, at once, no error.
void SystemColourSchemeTest::withoutAPortalThereIsNoPreference()
{
    QVERIFY(m_portal->start(std::nullopt));
    QElapsedTimer took;
    took.start();
    const auto reader = platform::portalColourSchemeReader(m_portal->connection());
    QCOMPARE(reader->preference(), SystemColourPreference::none);
    QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
}

void SystemColourSchemeTest::choiceInSettingsComesFirst()
{
    QVERIFY(m_portal->start(kPortalDark));
    Appearance appearance(tavrine::test::settings(), platform::portalColourSchemeReader(m_portal->connection()));
    QCOMPARE(appearance.choice(), QStringLiteral("system"));
    QVERIFY(appearance.dark());

    appearance.setChoice(QStringLiteral("light"));
    QVERIFY(!appearance.dark());
    // The desktop goes light and dark again; a second reader on the same bus sees it arrive.
    const auto witness = platform::portalColourSchemeReader(m_portal->connection());
    QVERIFY(m_portal->setScheme(kPortalLight));
    QVERIFY(m_portal->setScheme(kPortalDark));
    QTRY_COMPARE_WITH_TIMEOUT(witness->preference(), SystemColourPreference::dark, kChangeMs);
    QVERIFY(!appearance.dark()); // Light stays light

    appearance.setChoice(QStringLiteral("system"));
    QVERIFY(appearance.dark());
    QVERIFY(m_portal->setScheme(kPortalLight));
    QTRY_VERIFY_WITH_TIMEOUT(!appearance.dark(), kChangeMs);

    appearance.setChoice(QStringLiteral("dark"));
    QVERIFY(appearance.dark());
    // The choice is kept for the next start.
    QCOMPARE(Appearance(tavrine::test::settings(), std::unique_ptr<platform::SystemColourSchemeReader>()).choice(), QStringLiteral("dark"));
    appearance.setChoice(QStringLiteral("system"));
}

// The real window with the real root, the desktop switching while it is shown.
void SystemColourSchemeTest::windowTurnsDarkAndBackLive()
{
    QVERIFY(m_portal->start(kPortalLight));
    ScreenOptions options{Backend::Unreachable, false, {}};
    const auto connection = m_portal->connection();
    options.systemColourScheme = [connection] { return platform::portalColourSchemeReader(connection); };
    ScreenFixture screen(std::move(options));
    QVERIFY(screen.start());
    // The page grey to the side of the cards, light then dark then light again.
    const QPoint side(5, screen.window()->height() / 2);
    const auto &light = palette(ColourScheme::light);
    const auto &dark = palette(ColourScheme::dark);
    COMPARE_COLOUR(pixel(screen.grab(), side), light.colour(ColourRole::page));
    saveScreenshot(screen.grab(), QStringLiteral("follows-desktop-light"));

    QVERIFY(m_portal->setScheme(kPortalDark));
    QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixel(screen.grab(), side), dark.colour(ColourRole::page)), kChangeMs);
    saveScreenshot(screen.grab(), QStringLiteral("follows-desktop-dark"));

    QVERIFY(m_portal->setScheme(kPortalLight));
    QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixel(screen.grab(), side), light.colour(ColourRole::page)), kChangeMs);
}

TAVRINE_TEST_MAIN(SystemColourSchemeTest, QApplication)
#include "tst_system_colour_scheme.moc"
