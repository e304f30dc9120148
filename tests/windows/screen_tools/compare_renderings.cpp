// Compares two renderings of the same screen, the app's on Linux and under Wine: same size,
// and no part of the screen that differs as missing text, a missing glyph (a box in its
// place) or a missing element would. Text is drawn by different rasterisers on the two
// systems (FreeType and Windows' own), so pixels are not compared one by one: the screen is cut
// into tiles and each tile's brightness is compared with the closest tile a few pixels around
// it, which a word or a glyph that is not there changes and a difference of anti-aliasing or of
// a word's width does not. A picture of the differences is
// written for a person to look at.
//
// Usage: tavrine-compare-renderings <reference.png> <candidate.png> <differences.png>
// Exit code 0 when alike, 1 when not (the worst tiles are printed), 2 on a usage error.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A tile is about one line of small text high, and a glyph or two wide.
constexpr int kTilePixels = 12;
// Mean brightness (0-255) by which a tile may differ: anti-aliasing and hinting move a tile's
// mean by a few levels; a glyph drawn as a box, or text not drawn at all, by far more.
constexpr double kTileTolerance = 14.0;

double brightness(QRgb pixel)
{
    return 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
}

double tileMean(const QImage &image, int left, int top)
{
    double sum = 0;
    int count = 0;
    for (int y = top; y < std::min(top + kTilePixels, image.height()); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = left; x < std::min(left + kTilePixels, image.width()); ++x, ++count)
            sum += brightness(line[x]);
    }
    return count ? sum / count : 0;
}

// The two rasterisers give text slightly different widths, so a word may end a few pixels
// further on one side: a tile is compared with the best match within this many pixels around
// it. Text that is not there at all matches nothing nearby.
constexpr int kLargestShift = 6;

double closestTileDifference(const QImage &reference, const QImage &candidate, int left, int top)
{
    const double wanted = tileMean(reference, left, top);
    double closest = std::abs(wanted - tileMean(candidate, left, top));
    for (int dy = -kLargestShift; dy <= kLargestShift && closest > 0; ++dy) {
        for (int dx = -kLargestShift; dx <= kLargestShift; ++dx) {
            const int x = left + dx;
            const int y = top + dy;
            if (x < 0 || y < 0 || x + kTilePixels > candidate.width() || y + kTilePixels > candidate.height())
                continue;
            closest = std::min(closest, std::abs(wanted - tileMean(candidate, x, y)));
        }
    }
    return closest;
}

struct Tile
{
    int x;
    int y;
    double difference;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const auto arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: tavrine-compare-renderings <reference.png> <candidate.png> <differences.png>\n");
        return 2;
    }
    const QImage reference = QImage(arguments.at(1)).convertToFormat(QImage::Format_RGB32);
    const QImage candidate = QImage(arguments.at(2)).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull() || candidate.isNull()) {
        std::fprintf(stderr, "cannot read %s or %s\n", qPrintable(arguments.at(1)), qPrintable(arguments.at(2)));
        return 2;
    }
    if (reference.size() != candidate.size()) {
        std::printf("FAIL  sizes differ: %dx%d (reference) and %dx%d\n", reference.width(), reference.height(),
                    candidate.width(), candidate.height());
        return 1;
    }

    std::vector<Tile> tiles;
    double largest = 0;
    for (int y = 0; y < reference.height(); y += kTilePixels) {
        for (int x = 0; x < reference.width(); x += kTilePixels) {
            const double difference = closestTileDifference(reference, candidate, x, y);
            largest = std::max(largest, difference);
            if (difference > kTileTolerance)
                tiles.push_back({x, y, difference});
        }
    }

    // The candidate, dimmed, with every tile that differs too much outlined in red.
    QImage picture = candidate;
    {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(255, 255, 255, 96));
        painter.setPen(QPen(Qt::red, 1));
        for (const auto &tile : tiles)
            painter.drawRect(tile.x, tile.y, kTilePixels - 1, kTilePixels - 1);
    }
    picture.save(arguments.at(3));

    std::sort(tiles.begin(), tiles.end(), [](const Tile &a, const Tile &b) { return a.difference > b.difference; });
    const int total = ((reference.width() + kTilePixels - 1) / kTilePixels) * ((reference.height() + kTilePixels - 1) / kTilePixels);
    if (!tiles.empty()) {
        std::printf("FAIL  %zu of %d tiles differ by more than %.0f levels; the largest:\n", tiles.size(), total, kTileTolerance);
        for (std::size_t i = 0; i < std::min<std::size_t>(tiles.size(), 10); ++i)
            std::printf("      at %d,%d: %.1f\n", tiles[i].x, tiles[i].y, tiles[i].difference);
        return 1;
    }
    std::printf("ok    %dx%d, all %d tiles alike (largest difference %.1f of %.0f allowed)\n", reference.width(),
                reference.height(), total, largest, kTileTolerance);
    return 0;
}
