// Every text colour of the theme on every background the screens put it on, in the light and
// the dark table, reaches WCAG 2.1's contrast minimum (4.5:1, large text 3:1); the marks that
// carry meaning without words (the map's sites, the logo, the focus ring) reach 3:1. The map
// and the logo take their colours from the same tables: checked here as they draw.

#include "theme/palette.h"
#include "widgets/tavrine_logo.h"
#include "widgets/world_map.h"

#include <QTest>

using namespace tavrine;

namespace {

const char *schemeName(ColourScheme scheme)
{
    return scheme == ColourScheme::dark ? "dark" : "light";
}

} // namespace

class ThemeContrastTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ratioFollowsWcag_data();
    void ratioFollowsWcag();
    void textReadsOnItsBackground_data();
    void textReadsOnItsBackground();
    void marksStandOut_data();
    void marksStandOut();
    void mapTextAndSitesStandOut_data();
    void mapTextAndSitesStandOut();
    void tablesDiffer();
};

// The formula against WCAG's own worked values.
void ThemeContrastTest::ratioFollowsWcag_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("expected");
    QTest::addRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::addRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << 1.0;
    QTest::addRow("#777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::addRow("order does not matter") << QColor(Qt::white) << QColor(0x77, 0x77, 0x77) << 4.48;
}

void ThemeContrastTest::ratioFollowsWcag()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, expected);
    QVERIFY2(qAbs(contrast::ratio(a, b) - expected) < 0.01, qPrintable(QString::number(contrast::ratio(a, b))));
}

void ThemeContrastTest::textReadsOnItsBackground_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("minimum");
    for (const auto scheme : {ColourScheme::light, ColourScheme::dark}) {
        const auto &table = palette(scheme);
        for (const auto &pairing : textPairings()) {
            QTest::addRow("%s: %s", schemeName(scheme), pairing.where)
                << table.colour(pairing.text) << pairing.background.resolve(table)
                << (pairing.large ? contrast::kLargeText : contrast::kNormalText);
        }
    }
}

void ThemeContrastTest::textReadsOnItsBackground()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(double, minimum);
    const auto ratio = contrast::ratio(text, background);
    QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                              .arg(text.name(), background.name())
                                              .arg(ratio, 0, 'f', 2)));
}

void ThemeContrastTest::marksStandOut_data()
{
    QTest::addColumn<QColor>("mark");
    QTest::addColumn<QColor>("background");
    for (const auto scheme : {ColourScheme::light, ColourScheme::dark}) {
        const auto &table = palette(scheme);
        for (const auto &pairing : graphicPairings())
            QTest::addRow("%s: %s", schemeName(scheme), pairing.where)
                << table.colour(pairing.mark) << pairing.background.resolve(table);
    }
}

void ThemeContrastTest::marksStandOut()
{
    QFETCH(QColor, mark);
    QFETCH(QColor, background);
    QVERIFY2(contrast::ratio(mark, background) >= contrast::kGraphics,
             qPrintable(QStringLiteral("%1 on %2").arg(mark.name(), background.name())));
}

void ThemeContrastTest::mapTextAndSitesStandOut_data()
{
    QTest::addColumn<int>("scheme");
    QTest::addRow("light") << int(ColourScheme::light);
    QTest::addRow("dark") << int(ColourScheme::dark);
}

// The map as it draws: its label text on its label box (the card's surface), its sites on the
// land's background; and the logo's marks on the page the header sits on.
void ThemeContrastTest::mapTextAndSitesStandOut()
{
    QFETCH(int, scheme);
    const auto &table = palette(ColourScheme(scheme));
    const auto map = MapColours::from(table);
    QVERIFY(contrast::ratio(map.label, map.background) >= contrast::kNormalText);
    QVERIFY(contrast::ratio(map.site, map.background) >= contrast::kGraphics);
    QVERIFY(contrast::ratio(table.colour(ColourRole::ink), table.colour(ColourRole::page)) >= contrast::kGraphics);
    QVERIFY(contrast::ratio(table.colour(ColourRole::accent), table.colour(ColourRole::page)) >= contrast::kGraphics);
    // The light table's logo is the mark's own colours.
    if (ColourScheme(scheme) == ColourScheme::light) {
        QCOMPARE(table.colour(ColourRole::ink), QColor(tavrine_logo::kBracketRgb));
        QCOMPARE(table.colour(ColourRole::accent), QColor(tavrine_logo::kDotRgb));
    }
}

// Every role has its own dark value where the light one would not do: text light on dark.
void ThemeContrastTest::tablesDiffer()
{
    const auto &light = palette(ColourScheme::light);
    const auto &dark = palette(ColourScheme::dark);
    QVERIFY(contrast::relativeLuminance(light.colour(ColourRole::page)) > 0.5);
    QVERIFY(contrast::relativeLuminance(dark.colour(ColourRole::page)) < 0.05);
    QVERIFY(contrast::relativeLuminance(dark.colour(ColourRole::ink)) > 0.5);
}

QTEST_APPLESS_MAIN(ThemeContrastTest)
#include "tst_theme_contrast.moc"
