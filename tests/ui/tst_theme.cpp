// The theme components render the design: colours, corners, fonts, and they answer the
// keyboard. Pixels are read from a software-rendered grab of tests/ui/theme_scene.qml.

#include "test_environment.h"
#include "theme/app_theme.h"
#include "ui_test_support.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>

using namespace tavrine::test;

namespace {

// These repeat the design's colours rather than reading them from the theme, so a changed theme
// colour makes the pixel checks fail.
constexpr auto kInk = "#0E1417";
constexpr auto kAccent = "#163F8F";
constexpr auto kGrey = "#7E8A91";
constexpr auto kLine = "#D8DCDD";
constexpr auto kPage = "#ECEEF0";
constexpr auto kWhite = "#FFFFFF";

// The limit takes in the brightest pixels of white text and leaves out the page colour: #ECEEF0
// has a red of 236, below 240. Counting such pixels shows that a label is drawn without fixing its
// exact shape.
bool isNearWhite(const QColor &c)
{
    return c.red() >= 240 && c.green() >= 240 && c.blue() >= 240;
}

// Radius 2 or 3: each corner pixel is not the fill (so the corner is rounded), yet three
// pixels along either edge from it already are (so it is not rounded more).
void expectNearlySquareCorners(const QImage &image, const QRect &r, const QColor &fill)
{
    // Each corner is paired with the direction that leads into the rectangle. For the top right
    // corner, {-1, 1}, the two edge samples lie three pixels to the left and three pixels down.
    const std::pair<QPoint, QPoint> corners[] = {{r.topLeft(), {1, 1}},
                                                 {r.topRight(), {-1, 1}},
                                                 {r.bottomLeft(), {1, -1}},
                                                 {r.bottomRight(), {-1, -1}}};
    for (const auto &[corner, step] : corners) {
        QVERIFY2(!sameColour(pixel(image, corner), fill), qPrintable(describe(pixel(image, corner))));
        COMPARE_COLOUR(pixel(image, corner + QPoint(3 * step.x(), 0)), fill);
        COMPARE_COLOUR(pixel(image, corner + QPoint(0, 3 * step.y())), fill);
    }
}

} // namespace

// One engine and one window serve all the tests, so what a test leaves behind in the scene is
// there for the next one. Cleanup closes the two popups, and the drag test puts the sheet's
// draggable flag back itself.
class ThemeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void familiesAreRegisteredUnderTheirNames();
    void everyWeightResolvesToItsOwnFile_data();
    void everyWeightResolvesToItsOwnFile();

    void raisedButtonIsFlatBlueWithNearlySquareCorners();
    void switchShowsItsState_data();
    void switchShowsItsState();
    void noticeFloatsOnInk();
    void bottomSheetHasRoundedTopAndSquareBottom();
    void sheetIsDismissedTheUsualWays_data();
    void sheetIsDismissedTheUsualWays();
    void draggableSheetFollowsTheDrag_data();
    void draggableSheetFollowsTheDrag();
    void dialogIsWhiteAndClosesOnEscape();

    void buttonsAnswerTheKeyboard_data();
    void buttonsAnswerTheKeyboard();
    void switchAnswersTheKeyboard_data();
    void switchAnswersTheKeyboard();

private:
    // A popup is a QObject but not a QQuickItem, so it is looked up among the children of the root
    // object rather than with findItem.
    QObject *popup(const char *name) const { return m_engine.rootObjects().first()->findChild<QObject *>(name); }
    QQuickItem *item(const char *name) const { return findItem(m_window, name); }
    QImage grab() const { return m_window->grabWindow(); }

    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
    QStringList m_installedFamilies;
};

void ThemeTest::initTestCase()
{
    // Comes before the scene is loaded, so that its text finds the families registered. The
    // returned list is kept for the test of the family names.
    m_installedFamilies = tavrine::AppTheme::installFonts();
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine.load(QUrl::fromLocalFile(QStringLiteral(THEME_SCENE_PATH)));
    QVERIFY(!m_engine.rootObjects().isEmpty());
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void ThemeTest::init()
{
    // A QML error in a component shows up as a warning naming its file.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
}

void ThemeTest::cleanup()
{
    // Runs after a failed test too, so a popup left open by an early return does not cover the
    // next test's pixels.
    for (const char *name : {"sheet", "dialog"}) {
        auto *p = popup(name);
        QMetaObject::invokeMethod(p, "close");
        // The visible property stays true until the closing transition has ended, so this waits
        // for the popup to be gone from the picture.
        QTRY_VERIFY(!p->property("visible").toBool());
    }
}

void ThemeTest::familiesAreRegisteredUnderTheirNames()
{
    const QStringList expected{QStringLiteral("Public Sans"), QStringLiteral("Archivo"),
                               QStringLiteral("JetBrains Mono")};
    QCOMPARE(m_installedFamilies, expected);
    for (const auto &family : expected)
        QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
    QCOMPARE(tavrine::AppTheme::unresolvedFaces(), QStringList());
}

void ThemeTest::everyWeightResolvesToItsOwnFile_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("file");
    const QList<std::pair<QString, QString>> families{{QStringLiteral("Public Sans"), QStringLiteral("PublicSans")},
                                                      {QStringLiteral("Archivo"), QStringLiteral("Archivo")},
                                                      {QStringLiteral("JetBrains Mono"), QStringLiteral("JetBrainsMono")}};
    const QList<std::pair<int, QString>> weights{{QFont::Normal, QStringLiteral("400Regular")},
                                                 {QFont::Medium, QStringLiteral("500Medium")},
                                                 {QFont::DemiBold, QStringLiteral("600SemiBold")},
                                                 {QFont::Bold, QStringLiteral("700Bold")}};
    for (const auto &[family, stem] : families) {
        for (const auto &[weight, suffix] : weights) {
            // Twelve rows, three families by four weights. Public Sans at weight 600 gives the row
            // "Public Sans 600" and the file :/fonts/PublicSans_600SemiBold.ttf.
            QTest::addRow("%s %d", qPrintable(family), weight)
                << family << weight << QStringLiteral(":/fonts/%1_%2.ttf").arg(stem, suffix);
        }
    }
}

void ThemeTest::everyWeightResolvesToItsOwnFile()
{
    QFETCH(QString, family);
    QFETCH(int, weight);
    QFETCH(QString, file);

    // What QML asks for: font.family plus font.weight.
    QFont requested(family);
    requested.setPixelSize(14);
    requested.setWeight(QFont::Weight(weight));
    // This goes through the font database, as text on screen does, while the next line loads the
    // file directly. Comparing the two shows which file the database picked.
    const auto resolved = QRawFont::fromFont(requested);
    const QRawFont fromFile(file, 14);
    QVERIFY(fromFile.isValid());

    QCOMPARE(resolved.familyName(), family);
    QCOMPARE(resolved.weight(), weight);
    // The same naming table means the same file, not a synthesised weight of another.
    QCOMPARE(resolved.fontTable("name"), fromFile.fontTable("name"));
}

void ThemeTest::raisedButtonIsFlatBlueWithNearlySquareCorners()
{
    auto *button = item("raisedButton");
    QVERIFY(button);
    const auto font = button->property("font").value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("Archivo"));
    QCOMPARE(font.pixelSize(), 15);
    QCOMPARE(font.weight(), QFont::DemiBold);

    const QImage image = grab();
    saveScreenshot(image, QStringLiteral("theme_buttons"));
    const QRect r = sceneRect(button);

    // Radius 2: the very corner pixels are not the fill, but three pixels along either edge
    // from a corner already are (a rounder corner would still be curving there).
    expectNearlySquareCorners(image, r, QColor(kAccent));
    // A failed check inside the helper returns from the helper alone, so the test has to ask
    // whether it failed before going on.
    if (QTest::currentTestFailed())
        return;
    COMPARE_COLOUR(pixel(image, r.center()), kAccent);
    // A white label.
    QVERIFY(countPixels(image, r, isNearWhite) > 30);
    // No shadow: the page right under the button is untouched.
    COMPARE_COLOUR(pixel(image, QPoint(r.left() + 10, r.bottom() + 2)), kPage);
    COMPARE_COLOUR(pixel(image, QPoint(r.right() + 2, r.center().y())), kPage);

    // Disabled: the grey fill, still a white label.
    auto *disabled = item("disabledButton");
    const QRect d = sceneRect(disabled);
    COMPARE_COLOUR(pixel(image, d.topLeft() + QPoint(3, 3)), kGrey);
    QVERIFY(countPixels(image, d, isNearWhite) > 30);
}

void ThemeTest::switchShowsItsState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("thumbColour");
    QTest::addColumn<bool>("trackSampleAtLeftEnd");
    QTest::addColumn<QString>("trackColour");
    // The track is sampled at the end the thumb is away from.
    QTest::addRow("on") << "switchOn" << kWhite << true << kAccent;
    QTest::addRow("off") << "switchOff" << kGrey << false << kLine;
}

void ThemeTest::switchShowsItsState()
{
    QFETCH(QString, name);
    QFETCH(QString, thumbColour);
    QFETCH(bool, trackSampleAtLeftEnd);
    QFETCH(QString, trackColour);

    auto *control = item(name.toLatin1().constData());
    QVERIFY(control);
    auto *track = control->property("indicator").value<QQuickItem *>();
    auto *thumb = track->findChild<QQuickItem *>(QStringLiteral("thumb"));
    QVERIFY(thumb);

    const QImage image = grab();
    COMPARE_COLOUR(pixel(image, sceneCentre(thumb)), thumbColour);
    const QRect t = sceneRect(track);
    // With a track from x = 100 to 151, the switch that is on is sampled at 106 and the one that
    // is off at 145, six pixels in from the end away from the thumb.
    const int sampleX = trackSampleAtLeftEnd ? t.left() + 6 : t.right() - 6;
    COMPARE_COLOUR(pixel(image, QPoint(sampleX, t.center().y())), trackColour);
}

void ThemeTest::noticeFloatsOnInk()
{
    auto *notice = item("notice");
    QVERIFY(notice);
    QSignalSpy displayed(notice, SIGNAL(displayed(QString)));
    constexpr int kLongEnoughToGrabMs = 60'000; // stays up for the whole check
    QMetaObject::invokeMethod(notice, "show", Q_ARG(QVariant, QStringLiteral("Create an account to connect.")),
                              Q_ARG(QVariant, kLongEnoughToGrabMs));
    // The signal is sent while show runs, so the count is already right without waiting.
    QCOMPARE(displayed.count(), 1);
    auto *bubble = notice->findChild<QQuickItem *>(QStringLiteral("noticeBubble"));
    // While the bubble is still fading in, its pixels are mixed with the page behind and would not
    // match the ink colour.
    QTRY_COMPARE(bubble->opacity(), 1.0);

    const QImage image = grab();
    saveScreenshot(image, QStringLiteral("theme_components"));
    const QRect r = sceneRect(bubble);
    expectNearlySquareCorners(image, r, QColor(kInk));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(countPixels(image, r, isNearWhite) > 30);

    // Hidden again because the window is shared, and the notice would otherwise stay up for a
    // minute into the tests that follow.
    QMetaObject::invokeMethod(notice, "hide");
    QTRY_VERIFY(!bubble->isVisible());
}

void ThemeTest::bottomSheetHasRoundedTopAndSquareBottom()
{
    auto *sheet = popup("sheet");
    QMetaObject::invokeMethod(sheet, "open");
    // The opened property turns true when the entry transition has finished; a picture taken
    // earlier could show the sheet part of the way up.
    QTRY_VERIFY(sheet->property("opened").toBool());
    auto *background = sheet->property("background").value<QQuickItem *>();
    QVERIFY(background);

    // As tall as its content, sitting on the bottom edge.
    QCOMPARE(sheet->property("height").toReal(), sheet->property("implicitHeight").toReal());
    const QImage image = grab();
    saveScreenshot(image, QStringLiteral("theme_sheet"));
    const QRect r = sceneRect(background);
    QCOMPARE(r.bottom(), image.height() - 1);

    // Radius 3 on top: corner pixels are the dimmed page, three pixels along either edge
    // from a corner are the sheet.
    for (const auto &[corner, step] : {std::pair{r.topLeft(), QPoint(1, 1)}, std::pair{r.topRight(), QPoint(-1, 1)}}) {
        QVERIFY(!sameColour(pixel(image, corner), QColor(kWhite)));
        COMPARE_COLOUR(pixel(image, corner + QPoint(3 * step.x(), 0)), kWhite);
        COMPARE_COLOUR(pixel(image, corner + QPoint(0, 3 * step.y())), kWhite);
    }
    // Square at the bottom: white to the very corner pixels.
    COMPARE_COLOUR(pixel(image, r.bottomLeft()), kWhite);
    COMPARE_COLOUR(pixel(image, r.bottomRight()), kWhite);
    // The page behind is dimmed.
    const QColor behind = pixel(image, QPoint(r.center().x(), r.top() - 20));
    // The page colour has a lightness of about 238, so the sample, 20 pixels above the sheet, must
    // come out below about 119.
    QVERIFY2(behind.lightness() < QColor(kPage).lightness() / 2, qPrintable(describe(behind)));
}

void ThemeTest::sheetIsDismissedTheUsualWays_data()
{
    QTest::addColumn<bool>("byEscape"); // otherwise by a tap on the dimmed page above it
    QTest::addRow("Escape") << true;
    QTest::addRow("tap outside") << false;
}

void ThemeTest::sheetIsDismissedTheUsualWays()
{
    QFETCH(bool, byEscape);
    auto *sheet = popup("sheet");
    QMetaObject::invokeMethod(sheet, "open");
    QTRY_VERIFY(sheet->property("opened").toBool());
    if (byEscape)
        QTest::keyClick(m_window, Qt::Key_Escape);
    else
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(m_window->width() / 2, 40));
    QTRY_VERIFY(!sheet->property("visible").toBool());
}

// The sheet opens at 0.6 of the window height, and a downward drag takes its share off that.
void ThemeTest::draggableSheetFollowsTheDrag_data()
{
    QTest::addColumn<qreal>("dragFraction"); // of the window height; positive is downwards
    QTest::addColumn<qreal>("expectedFraction");
    QTest::addColumn<bool>("expectOpen");
    // 0.6 + 0.5 = 1.1, which is held at the maximum of 0.85.
    QTest::addRow("up, stops at the maximum") << -0.5 << 0.85 << true;
    // 0.6 - 0.1 = 0.5, between the limits, so the sheet stays where it is released.
    QTest::addRow("down a little") << 0.1 << 0.5 << true;
    // 0.6 - 0.35 = 0.25, under the minimum of 0.3 but near enough that the sheet goes back to it
    // instead of closing.
    QTest::addRow("just under the minimum settles on it") << 0.35 << 0.3 << true;
    // 0.6 - 0.5 = 0.1, so far under the minimum that the sheet closes. The expected fraction is
    // not compared in this row, since the test then looks at visibility alone.
    QTest::addRow("far under the minimum closes") << 0.5 << 0.1 << false;
}

void ThemeTest::draggableSheetFollowsTheDrag()
{
    QFETCH(qreal, dragFraction);
    QFETCH(qreal, expectedFraction);
    QFETCH(bool, expectOpen);

    auto *sheet = popup("sheet");
    // Set before opening, so that the sheet opens at 0.6 of the window height; without the flag it
    // is as tall as its content.
    sheet->setProperty("draggable", true);
    QMetaObject::invokeMethod(sheet, "open");
    QTRY_VERIFY(sheet->property("opened").toBool());
    const qreal windowHeight = m_window->height();
    QCOMPARE(sheet->property("height").toReal(), qRound(windowHeight * 0.6));

    auto *background = sheet->property("background").value<QQuickItem *>();
    // 40 pixels below the sheet's top edge and 100 in from its left, so the press lands on the
    // sheet and not on the dimmed page, where a tap would dismiss it.
    const QPoint start = sceneRect(background).topLeft() + QPoint(100, 40);
    const int distance = qRound(dragFraction * windowHeight);
    constexpr int kSteps = 10;
    QTest::mousePress(m_window, Qt::LeftButton, {}, start);
    // Multiplying before dividing makes the last move land exactly on the distance: for 85 pixels
    // the moves are 8, 17, 25 and so on up to 85, where ten equal steps of 8 would stop at 80.
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(m_window, start + QPoint(0, distance * step / kSteps));
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, start + QPoint(0, distance));

    if (expectOpen) {
        // The drag is rounded to whole pixels, so the fraction can be slightly off; in a window
        // 800 high one pixel is 0.00125. The retry leaves time for the sheet to settle.
        QTRY_VERIFY(qAbs(sheet->property("fraction").toReal() - expectedFraction) < 0.01);
        QVERIFY(sheet->property("visible").toBool());
    } else {
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }
    // Other tests open the same sheet, and one of them expects it to be as tall as its content.
    sheet->setProperty("draggable", false);
}

void ThemeTest::dialogIsWhiteAndClosesOnEscape()
{
    auto *dialog = popup("dialog");
    QSignalSpy rejected(dialog, SIGNAL(rejected()));
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());

    const QImage image = grab();
    saveScreenshot(image, QStringLiteral("theme_dialog"));
    const QRect r = sceneRect(dialog->property("background").value<QQuickItem *>());
    expectNearlySquareCorners(image, r, QColor(kWhite));
    if (QTest::currentTestFailed())
        return;

    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Escape has to end the dialog as a rejection, and just once, so that code listening for the
    // answer hears it.
    QCOMPARE(rejected.count(), 1);
}

void ThemeTest::buttonsAnswerTheKeyboard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    // Nine rows, three buttons by three keys. Return is on the main block and Enter on the keypad,
    // and Qt reports them as different keys.
    for (const char *name : {"raisedButton", "outlinedButton", "textButton"}) {
        QTest::addRow("%s Space", name) << name << int(Qt::Key_Space);
        QTest::addRow("%s Return", name) << name << int(Qt::Key_Return);
        QTest::addRow("%s Enter", name) << name << int(Qt::Key_Enter);
    }
}

void ThemeTest::buttonsAnswerTheKeyboard()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    auto *button = item(name.toLatin1().constData());
    QVERIFY(button);
    // Screen readers announce the label.
    auto *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), button->property("text").toString());
    QSignalSpy clicked(button, SIGNAL(clicked()));
    // Key presses go to the item with active focus. The Tab reason gives the button focus as if
    // the user had reached it by keyboard.
    button->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(button->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key(key));
    QTRY_COMPARE(clicked.count(), 1);
}

void ThemeTest::switchAnswersTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addRow("Space") << int(Qt::Key_Space);
    QTest::addRow("Return") << int(Qt::Key_Return);
}

void ThemeTest::switchAnswersTheKeyboard()
{
    QFETCH(int, key);
    auto *control = item("switchLabelled");
    // The scene keeps the switch between rows, so the second row starts from the state the first
    // one left. The test therefore expects the opposite of what it reads here rather than a fixed
    // state.
    const bool before = control->property("checked").toBool();
    QSignalSpy toggled(control, SIGNAL(toggled()));
    control->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(m_window, Qt::Key(key));
    QTRY_COMPARE(control->property("checked").toBool(), !before);
    // In Qt Quick Controls toggled is sent for a change made by the user, not for one made from
    // code, so one signal shows that the key press flipped the switch.
    QCOMPARE(toggled.count(), 1);
}

TAVRINE_TEST_MAIN(ThemeTest, QGuiApplication)
#include "tst_theme.moc"
