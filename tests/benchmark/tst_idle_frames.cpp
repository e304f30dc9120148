// The window renders nothing while nothing it shows changes: after start-up has settled (the
// account restored, the catalogue and the update check answered), an idle window presents no
// frame at all, on whichever tab it is. An animation left running anywhere would show here.

#include "screen_fixture.h"

#include "main/frame_watch.h"
#include "theme/app_theme.h"

using namespace tavrine;
using namespace tavrine::test;

namespace {

// Start-up has settled once the window has gone this long without a frame.
constexpr int kQuietMs = 1500;
// Start-up (requests to the sandbox, the update check) settles well within this.
constexpr int kSettleLimitMs = 20000;
// The span over which an idle window must present no frame.
constexpr int kIdleSpanMs = 3000;

} // namespace

class IdleFramesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void idleWindowPresentsNoFrame_data();
    void idleWindowPresentsNoFrame();

private:
    // Waits for a stretch of kQuietMs without a frame; false if none came within kSettleLimitMs.
    bool waitForQuiet(FrameWatch &frames);

    std::unique_ptr<ScreenFixture> m_screen;
};

void IdleFramesTest::initTestCase()
{
    AppTheme::installFonts();
}

void IdleFramesTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void IdleFramesTest::cleanup()
{
    m_screen.reset();
}

bool IdleFramesTest::waitForQuiet(FrameWatch &frames)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kSettleLimitMs) {
        const int before = frames.framesPresented();
        QTest::qWait(kQuietMs);
        if (frames.framesPresented() == before)
            return true;
    }
    return false;
}

void IdleFramesTest::idleWindowPresentsNoFrame_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QByteArray>("tab");
    QTest::addColumn<QByteArray>("otherTab");
    QTest::addRow("first start, Connect tab") << false << QByteArray("navConnect") << QByteArray("navSettings");
    QTest::addRow("signed in, Connect tab") << true << QByteArray("navConnect") << QByteArray("navSettings");
    QTest::addRow("signed in, Locations tab") << true << QByteArray("navLocations") << QByteArray("navConnect");
    QTest::addRow("signed in, Settings tab") << true << QByteArray("navSettings") << QByteArray("navConnect");
}

void IdleFramesTest::idleWindowPresentsNoFrame()
{
    QFETCH(bool, signedIn);
    QFETCH(QByteArray, tab);
    QFETCH(QByteArray, otherTab);

    ScreenOptions options;
    options.storedAccount = signedIn;
    m_screen = std::make_unique<ScreenFixture>(options);
    QVERIFY(m_screen->start());
    FrameWatch frames(m_screen->window());
    QVERIFY(m_screen->click(tab.constData()));

    QVERIFY2(waitForQuiet(frames), "the window never stopped rendering");
    const int before = frames.framesPresented();
    QTest::qWait(kIdleSpanMs);
    QCOMPARE(frames.framesPresented() - before, 0);

    // And the count is real: a change on screen is a frame.
    QVERIFY(m_screen->click(otherTab.constData()));
    QTRY_VERIFY(frames.framesPresented() > before);
}

TAVRINE_TEST_MAIN(IdleFramesTest, QGuiApplication)
#include "tst_idle_frames.moc"
