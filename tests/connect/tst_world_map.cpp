// The dot world map drawn into an image of 1440 x 580 (one virtual unit per pixel): which
// sites light up for a selection, what a lit site looks like, what a tap picks, and that the
// Qt Quick item repaints only for a new selection or size.

#include "test_environment.h"
#include "test_settings.h"

#include "services/locations/server_catalogue.h"
#include "theme/app_theme.h"
#include "widgets/world_map.h"
#include "widgets/world_map_item.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace tavrine;
using namespace tavrine::world_map;

namespace {

const QSizeF kVirtualSize(1440, 580);
// The Connect tab's map: the card's inner width in the default window, 200 high.
const QSizeF kCardSize(378, 200);

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kAccent(0x16, 0x3F, 0x8F);
const QColor kLand(0xC2, 0xC8, 0xCA);
const QColor kGraticule(0xD8, 0xDC, 0xDD);

QImage paintMap(const MapData &data, QSizeF size = kVirtualSize)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta); // anything the map leaves unpainted stands out
    QPainter painter(&image);
    paintWorldMap(painter, size, data);
    return image;
}

MapData builtInWith(std::optional<QString> selectedId)
{
    return MapData{builtInServers(), std::move(selectedId)};
}

bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString hex(const QColor &colour)
{
    return colour.name();
}

QPoint pixelAt(QPointF point)
{
    return QPoint(int(std::floor(point.x())), int(std::floor(point.y())));
}

const Site &siteCoded(const char *code)
{
    for (const auto &site : sites()) {
        if (site.code == code)
            return site;
    }
    qFatal("no site %s", code);
}

// The region a lit site may change: its halo (three sigmas past radius 16) and its label box.
QRect litSiteArea(const Site &site)
{
    const QPointF centre = sitePosition(site, kVirtualSize);
    constexpr int kHaloReach = 16 + 3 * 8 + 1;
    constexpr int kLabelReach = 10 + 60; // offset plus the widest " XXX " label at size 11
    return QRect(QPoint(int(centre.x()) - kHaloReach, int(centre.y()) - kHaloReach),
                 QPoint(int(centre.x()) + std::max(kHaloReach, kLabelReach), int(centre.y()) + kHaloReach));
}

// Grey ink of the label's text (#4A555C, and its antialiased edges) to the right of a site:
// darker than the land dots and the box's border, and not blue like the sites.
int labelInkPixels(const QImage &image, const Site &site)
{
    const QPointF centre = sitePosition(site, kVirtualSize);
    int count = 0;
    const QRect area = QRect(QPoint(int(centre.x()) + 12, int(centre.y()) - 8), QPoint(int(centre.x()) + 50, int(centre.y()) + 8))
                           .intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 0xB0 && c.blue() - c.red() < 30)
                ++count;
        }
    }
    return count;
}

// Pixels within 6 units of `centre` that are mostly accent blue: the area of a site's dot.
int accentPixelsAround(const QImage &image, QPointF centre)
{
    constexpr qreal kReach = 6.0;
    int count = 0;
    for (int y = int(centre.y() - kReach); y <= int(centre.y() + kReach); ++y) {
        for (int x = int(centre.x() - kReach); x <= int(centre.x() + kReach); ++x) {
            if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) > kReach)
                continue;
            const QColor c = image.pixelColor(x, y);
            if (c.red() < (0xFF + 0x16) / 2 && c.blue() > c.red() + 40)
                ++count;
        }
    }
    return count;
}

// A map item at the card size in a window of its own, showing the locations of `catalogue`
// (the built-in ones when it is new).
WorldMap *cardSizedMap(QQuickWindow &window, ServerCatalogue &catalogue)
{
    window.resize(400, 220);
    auto *map = new WorldMap(window.contentItem());
    map->setSize(QSizeF(kCardSize));
    map->setLocations(&catalogue);
    return map;
}

} // namespace

class WorldMapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mapWithoutSelectionShowsEverySiteSmall();
    void selectionLightsItsSites_data();
    void selectionLightsItsSites();
    void litSiteHasHaloLargerDotAndCentre();
    void tapPicksTheFirstLocationOfTheNearestSite_data();
    void tapPicksTheFirstLocationOfTheNearestSite();
    void itemRepaintsOnlyForSelectionOrSize();
    void itemReportsTaps();
};

void WorldMapTest::initTestCase()
{
    AppTheme::installFonts();
}

void WorldMapTest::mapWithoutSelectionShowsEverySiteSmall()
{
    const QImage image = paintMap(builtInWith(std::nullopt));
    QCOMPARE(image.pixelColor(5, 5), kWhite); // the background covers every pixel
    QCOMPARE(image.pixelColor(1434, 574), kWhite);

    // Land: a dot of radius 3.2 at column 50 of the 70 N row, nothing between two columns.
    QVERIFY(near(image.pixelColor(1000, 60), kLand));
    QVERIFY(near(image.pixelColor(1000, 70), kWhite));
    // Graticule: the 30 W meridian (x 600) through open sea, half a unit wide.
    const QColor meridian = image.pixelColor(600, 400);
    QVERIFY2(meridian != kWhite && meridian.red() > kGraticule.red(), qPrintable(hex(meridian)));

    for (const auto &site : sites()) {
        const QPointF centre = sitePosition(site, kVirtualSize);
        QVERIFY2(near(image.pixelColor(pixelAt(centre)), kAccent), site.city.data());
        QVERIFY2(labelInkPixels(image, site) < 5, site.city.data()); // a label has dozens; stray dot edges a few
    }
    // Every dot has radius 4: an isolated one covers about 16 pi pixels.
    for (const char *code : {"AKL", "REK", "PER", "LIM", "SIN"}) {
        const int area = accentPixelsAround(image, sitePosition(siteCoded(code), kVirtualSize));
        QVERIFY2(std::abs(area - int(M_PI * 16)) <= 8, qPrintable(QStringLiteral("%1: %2").arg(code).arg(area)));
    }
}

void WorldMapTest::selectionLightsItsSites_data()
{
    QTest::addColumn<QString>("selectedId");
    QTest::addColumn<QStringList>("litCodes");
    QTest::addRow("US East") << "us-east" << QStringList{"NYC"};
    QTest::addRow("UK London") << "uk-london" << QStringList{"LON"};
    QTest::addRow("Germany Frankfurt") << "de-frankfurt" << QStringList{"FRA"};
    QTest::addRow("Netherlands Amsterdam") << "nl-amsterdam" << QStringList{"AMS", "BRU"};
    QTest::addRow("France Paris") << "fr-paris" << QStringList{"PAR", "BRU"};
    QTest::addRow("US West (no site within 2 degrees)") << "us-west" << QStringList{};
    QTest::addRow("an id not in the list") << "nowhere" << QStringList{};
}

void WorldMapTest::selectionLightsItsSites()
{
    QFETCH(QString, selectedId);
    QFETCH(QStringList, litCodes);

    const auto data = builtInWith(selectedId);
    QStringList active;
    for (const auto &site : sites()) {
        if (isSiteActive(site, data))
            active.append(QString::fromLatin1(site.code.data(), qsizetype(site.code.size())));
    }
    QCOMPARE(active, litCodes);

    const QImage unselected = paintMap(builtInWith(std::nullopt));
    const QImage image = paintMap(data);
    for (const auto &site : sites()) {
        const QString code = QString::fromLatin1(site.code.data(), qsizetype(site.code.size()));
        if (!litCodes.contains(code))
            continue;
        // White, or tinted by the halo of a lit neighbour drawn later (Amsterdam under Brussels).
        const QColor centre = image.pixelColor(pixelAt(sitePosition(site, kVirtualSize)));
        QVERIFY2(centre.red() > 0xD0 && centre.green() > 0xD8, qPrintable(code + QStringLiteral(" has no white centre")));
        QVERIFY2(labelInkPixels(image, site) > 20, qPrintable(code + QStringLiteral(" has no label")));
    }

    // Nothing else on the map changed: every differing pixel lies around a lit site, so no
    // other site has a white centre, a halo or a label.
    QRegion allowed;
    for (const auto &site : sites()) {
        if (litCodes.contains(QString::fromLatin1(site.code.data(), qsizetype(site.code.size()))))
            allowed += litSiteArea(site);
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != unselected.pixel(x, y) && !allowed.contains(QPoint(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 changed").arg(x).arg(y)));
        }
    }
}

void WorldMapTest::litSiteHasHaloLargerDotAndCentre()
{
    // Singapore: open water above it, so the halo can be read against plain white.
    const auto &singapore = siteCoded("SIN");
    const QImage unlit = paintMap(builtInWith(std::nullopt));
    const QImage image = paintMap(builtInWith(QStringLiteral("sg-singapore")));
    const QPointF centre = sitePosition(singapore, kVirtualSize);

    QVERIFY(near(image.pixelColor(pixelAt(centre)), kWhite)); // the centre, radius 2
    // The dot's area: radius 5 less the white centre when lit, radius 4 otherwise.
    const int litDot = accentPixelsAround(image, centre);
    const int plainDot = accentPixelsAround(unlit, centre);
    QVERIFY2(std::abs(litDot - int(M_PI * (25 - 4))) <= 8, qPrintable(QString::number(litDot)));
    QVERIFY2(std::abs(plainDot - int(M_PI * 16)) <= 8, qPrintable(QString::number(plainDot)));

    // The halo: accent blue at opacity 0.14, blurred: strongest by the dot, gone about
    // 16 + 3 x 8 units out.
    const int maxTint = int(std::ceil(0.14 * (0xFF - 0x16))) + 1;
    int previousTint = maxTint;
    for (int distance = 7; distance <= 44; ++distance) {
        const QPoint above = pixelAt(centre + QPointF(0, -distance));
        QCOMPARE(unlit.pixelColor(above), kWhite);
        const QColor halo = image.pixelColor(above);
        const int tint = 0xFF - halo.red();
        QVERIFY2(tint <= previousTint, qPrintable(QStringLiteral("%1 at %2").arg(hex(halo)).arg(distance)));
        QVERIFY2(halo.blue() >= halo.red(), qPrintable(hex(halo))); // blue, not grey
        if (distance == 8)
            QVERIFY2(tint >= maxTint / 2, qPrintable(hex(halo)));
        if (distance >= 42)
            QVERIFY2(tint <= 1, qPrintable(hex(halo)));
        previousTint = tint;
    }

    // The label: a white box with a hairline border, to the right of the dot, text in slate.
    QVERIFY(near(image.pixelColor(pixelAt(centre + QPointF(10, -6))), kWhite));
    QVERIFY(labelInkPixels(image, singapore) > 20);
}

void WorldMapTest::tapPicksTheFirstLocationOfTheNearestSite_data()
{
    QTest::addColumn<QPointF>("tap");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QString>("expected"); // empty: nothing picked

    auto at = [](const char *code, QSizeF size = kVirtualSize, QPointF offset = {}) {
        return sitePosition(siteCoded(code), size) + offset;
    };
    QTest::addRow("Paris site") << at("PAR") << kVirtualSize << "uk-london";
    QTest::addRow("Brussels site") << at("BRU") << kVirtualSize << "uk-london";
    QTest::addRow("Amsterdam site") << at("AMS") << kVirtualSize << "de-frankfurt";
    QTest::addRow("Los Angeles site (US West 5.6 degrees away)") << at("LAX") << kVirtualSize << "";
    QTest::addRow("Tokyo site") << at("TYO") << kVirtualSize << "jp-tokyo";
    QTest::addRow("24 units from the Tokyo site") << at("TYO", kVirtualSize, {24, 0}) << kVirtualSize << "jp-tokyo";
    QTest::addRow("26 units from the Tokyo site") << at("TYO", kVirtualSize, {26, 0}) << kVirtualSize << "";
    QTest::addRow("Nairobi site (no location within 5 degrees)") << at("NBO") << kVirtualSize << "";
    QTest::addRow("far from every site") << QPointF(100, 500) << kVirtualSize << "";
    QTest::addRow("Tokyo site on the card") << at("TYO", kCardSize) << kCardSize << "jp-tokyo";
    // 20 units across on the card are 20 x 1440 / 378 = 76 virtual units: out of reach.
    QTest::addRow("20 pixels right of Tokyo on the card") << at("TYO", kCardSize, {20, 0}) << kCardSize << "";
}

void WorldMapTest::tapPicksTheFirstLocationOfTheNearestSite()
{
    QFETCH(QPointF, tap);
    QFETCH(QSizeF, size);
    QFETCH(QString, expected);
    const auto picked = serverAtTap(tap, size, builtInServers());
    QCOMPARE(picked ? picked->id : QString(), expected);
}

void WorldMapTest::itemRepaintsOnlyForSelectionOrSize()
{
    QQuickWindow window;
    ServerCatalogue catalogue(test::settings());
    auto *map = cardSizedMap(window, catalogue);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(map->paintCount() >= 1);

    // grabWindow renders a frame, so whatever a change scheduled has been painted by then.
    auto paintsAfter = [&](const std::function<void()> &change) {
        const int before = map->paintCount();
        change();
        (void)window.grabWindow();
        return map->paintCount() - before;
    };
    QCOMPARE(paintsAfter([] {}), 0);
    QCOMPARE(paintsAfter([&] { map->setSelectedId(QStringLiteral("jp-tokyo")); }), 1);
    QCOMPARE(paintsAfter([&] { map->setSelectedId(QStringLiteral("jp-tokyo")); }), 0);
    QCOMPARE(paintsAfter([&] { catalogue.replaceWithFetched(builtInServers().mid(0, 5)); }), 0);
    QCOMPARE(paintsAfter([&] { map->setSelectedId(QString()); }), 1);
    QCOMPARE(paintsAfter([&] { map->setWidth(300); }), 1);
}

void WorldMapTest::itemReportsTaps()
{
    QQuickWindow window;
    ServerCatalogue catalogue(test::settings());
    auto *map = cardSizedMap(window, catalogue);
    map->setSelectedId(QStringLiteral("jp-tokyo"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSignalSpy tapped(map, &WorldMap::serverTapped);
    const QPoint sydney = sitePosition(siteCoded("SYD"), kCardSize).toPoint();
    QTest::mousePress(&window, Qt::LeftButton, {}, sydney);
    QCOMPARE(tapped.count(), 1); // on the press, not the release
    QTest::mouseRelease(&window, Qt::LeftButton, {}, sydney);
    QCOMPARE(tapped.takeFirst().first().toString(), QStringLiteral("au-sydney"));

    // The selected location again: still reported.
    QTest::mouseClick(&window, Qt::LeftButton, {}, sitePosition(siteCoded("TYO"), kCardSize).toPoint());
    QCOMPARE(tapped.count(), 1);
    QCOMPARE(tapped.takeFirst().first().toString(), QStringLiteral("jp-tokyo"));

    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 180)); // the Pacific
    QCOMPARE(tapped.count(), 0);
}

TAVRINE_TEST_MAIN(WorldMapTest, QGuiApplication)
#include "tst_world_map.moc"
