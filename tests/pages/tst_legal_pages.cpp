// The terms of service and the privacy policy as pages over the real main window: the title
// bar with its close cross, the sections in order with the document's name large and blue and
// the numbered headings small and ink, the body style, and the empty space after the last
// section once the page is scrolled to its end.

#include "page_fixture.h"

#include "screens/legal_texts.h"
#include "theme/app_theme.h"

#include <QFont>

using namespace tavrine;
using namespace tavrine::test;

namespace {

// The room the page leaves after its last section.
constexpr int kEndSpacePx = 40;

QString text(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

QFont fontOf(const QQuickItem *item)
{
    return item->property("font").value<QFont>();
}

QColor colourOf(const QQuickItem *item)
{
    return item->property("color").value<QColor>();
}

// The page's sections in the order the column lays them out, top to bottom.
QList<QQuickItem *> sectionsOf(QQuickItem *page)
{
    QList<QQuickItem *> sections;
    auto *column = findItemBelow(page, QLatin1String("legalSections"));
    if (!column)
        return sections;
    for (auto *child : column->childItems()) {
        if (child->objectName().startsWith(QLatin1String("legalSection_")))
            sections.append(child);
    }
    std::sort(sections.begin(), sections.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
    return sections;
}

} // namespace

class LegalPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sectionsInOrderWithTheirStyles_data();
    void sectionsInOrderWithTheirStyles();
    void lastSectionScrollsClearOfTheBottom_data();
    void lastSectionScrollsClearOfTheBottom();
    void closeCrossAsksToClose();

private:
    void addPages();
    QQuickItem *show(const QString &pageType);

    std::unique_ptr<ScreenFixture> m_screen;
    std::unique_ptr<QQuickItem> m_page;
};

void LegalPagesTest::initTestCase()
{
    AppTheme::installFonts();
}

void LegalPagesTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|file:/|\\.qml")));
    m_screen = std::make_unique<ScreenFixture>(ScreenOptions{Backend::Unreachable, false, {}});
    QVERIFY(m_screen->start());
}

void LegalPagesTest::cleanup()
{
    m_page.reset();
    m_screen.reset();
}

void LegalPagesTest::addPages()
{
    QTest::addColumn<QString>("pageType");
    QTest::addColumn<QString>("documentName");
    QTest::addColumn<QList<legal::Section>>("sections");
    QTest::addRow("terms") << QStringLiteral("TOSScreen") << QStringLiteral("Terms of Service")
                           << legal::termsOfService();
    QTest::addRow("privacy") << QStringLiteral("PrivacyScreen") << QStringLiteral("Privacy Policy")
                             << legal::privacyPolicy();
}

QQuickItem *LegalPagesTest::show(const QString &pageType)
{
    m_page = showPage(m_screen->app().engine(), m_screen->window(), pageType);
    return m_page.get();
}

void LegalPagesTest::sectionsInOrderWithTheirStyles_data()
{
    addPages();
}

void LegalPagesTest::sectionsInOrderWithTheirStyles()
{
    QFETCH(QString, pageType);
    QFETCH(QString, documentName);
    QFETCH(QList<legal::Section>, sections);
    auto *page = show(pageType);
    QVERIFY(page);

    // The bar: the document's name in the app bar's title style, a cross and no back arrow.
    auto *bar = findItemBelow(page, QLatin1String("legalBar"));
    QVERIFY(bar);
    QCOMPARE(bar->property("title").toString(), documentName);
    QVERIFY(findItemBelow(bar, QLatin1String("appBarClose"))->isVisible());
    QVERIFY(!findItemBelow(bar, QLatin1String("appBarBack"))->isVisible());

    const auto shown = sectionsOf(page);
    QCOMPARE(shown.size(), sections.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto *heading = findItemBelow(shown[i], QLatin1String("legalHeading"));
        auto *body = findItemBelow(shown[i], QLatin1String("legalBody"));
        QCOMPARE(text(heading), sections[i].heading);
        QCOMPARE(text(body), sections[i].body);
        QCOMPARE(heading->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(body->property("textFormat").toInt(), int(Qt::PlainText));

        // Every heading in Archivo 600: the document's name 20 in blue, numbered ones 14 in ink.
        const QFont headingFont = fontOf(heading);
        QCOMPARE(headingFont.family(), QStringLiteral("Archivo"));
        QCOMPARE(headingFont.weight(), QFont::DemiBold);
        const bool numbered = i > 0;
        QCOMPARE(headingFont.pixelSize(), numbered ? 14 : 20);
        QCOMPARE(colourOf(heading), QColor(numbered ? "#0E1417" : "#163F8F"));

        // Bodies: Public Sans 13 in slate with lines 1.6 times the size apart.
        const QFont bodyFont = fontOf(body);
        QCOMPARE(bodyFont.family(), QStringLiteral("Public Sans"));
        QCOMPARE(bodyFont.pixelSize(), 13);
        QCOMPARE(colourOf(body), QColor("#4A555C"));
        QCOMPARE(body->property("lineHeight").toReal(), 13 * 1.6);
    }

    // As drawn: the first block's heading is blue on the page grey, "10. ..." is ink.
    QImage image = m_screen->grab();
    saveScreenshot(image, pageType + QStringLiteral("_top"));
    auto *firstHeading = findItemBelow(shown.first(), QLatin1String("legalHeading"));
    const auto isAccent = [](const QColor &c) { return sameColour(c, QColor("#163F8F"), 24); };
    QVERIFY(countPixels(image, sceneRect(firstHeading), isAccent) > 50);
    COMPARE_COLOUR(pixel(image, sceneRect(page).topLeft() + QPoint(2, 80)), "#ECEEF0");

    auto *tenth = findItemBelow(shown[10], QLatin1String("legalHeading"));
    QVERIFY(text(tenth).startsWith(QLatin1String("10. ")));
    auto *scroll = findItemBelow(page, QLatin1String("legalScroll"));
    const qreal tenthY = tenth->mapToItem(scroll->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
    scroll->setProperty("contentY", std::min(tenthY - 100, scroll->property("contentHeight").toReal() - scroll->height()));
    image = m_screen->grab();
    const auto isInk = [](const QColor &c) { return sameColour(c, QColor("#0E1417"), 24); };
    QVERIFY(countPixels(image, sceneRect(tenth), isInk) > 30);
    QCOMPARE(countPixels(image, sceneRect(tenth), isAccent), 0);
    saveScreenshot(image, pageType + QStringLiteral("_middle"));
}

void LegalPagesTest::lastSectionScrollsClearOfTheBottom_data()
{
    addPages();
}

void LegalPagesTest::lastSectionScrollsClearOfTheBottom()
{
    QFETCH(QString, pageType);
    auto *page = show(pageType);
    QVERIFY(page);
    auto *scroll = findItemBelow(page, QLatin1String("legalScroll"));
    QVERIFY(scroll);

    // Scrolled as far as it goes, the last section ends 40 above the bottom edge, and what lies
    // between is bare page.
    const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
    QVERIFY(end > 0);
    scroll->setProperty("contentY", end);
    QCOMPARE(scroll->property("atYEnd").toBool(), true);
    (void)m_screen->grab();
    const auto last = sectionsOf(page).last();
    const qreal lastBottom = last->mapToScene(QPointF(0, last->height())).y();
    const qreal viewBottom = scroll->mapToScene(QPointF(0, scroll->height())).y();
    QCOMPARE(qRound(viewBottom - lastBottom), kEndSpacePx); // line heights are fractional
    const QRect lastRect = sceneRect(last);

    const QImage image = m_screen->grab();
    saveScreenshot(image, pageType + QStringLiteral("_end"));
    // Past the last line's descenders up to the edge: nothing but page grey.
    const QRect gap(lastRect.left(), lastRect.bottom() + 4, lastRect.width(), kEndSpacePx - 4);
    const auto notPage = [](const QColor &c) { return !sameColour(c, QColor("#ECEEF0")); };
    QCOMPARE(countPixels(image, gap, notPage), 0);
    // And the last section itself is drawn above it.
    QVERIFY(countPixels(image, lastRect, notPage) > 100);
}

void LegalPagesTest::closeCrossAsksToClose()
{
    auto *page = show(QStringLiteral("PrivacyScreen"));
    QVERIFY(page);
    QSignalSpy closeRequested(page, SIGNAL(closeRequested()));
    auto *cross = findItemBelow(page, QLatin1String("appBarClose"));
    (void)m_screen->grab();
    QTest::mouseClick(m_screen->window(), Qt::LeftButton, {}, sceneCentre(cross));
    QCOMPARE(closeRequested.size(), 1);
    QVERIFY(page->isVisible()); // closing is the owner's business
}

TAVRINE_TEST_MAIN(LegalPagesTest, QGuiApplication)
#include "tst_legal_pages.moc"
