// How long one full repaint of the dot world map takes: at the Connect tab's size (the map
// card's inner width in the default window by 200) and at the 1440 x 580 virtual size, with
// no site lit and with two lit (their halos and labels are the costly part). Prints medians.

#include "services/locations/server_catalogue.h"
#include "theme/app_theme.h"
#include "widgets/world_map.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

constexpr int kWarmUpRuns = 20;   // first paints load glyphs and fill caches
constexpr int kMeasuredRuns = 400; // enough for a stable median on a shared machine

double medianPaintMicroseconds(QSize size, const tavrine::MapData &data)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> runs;
    runs.reserve(kMeasuredRuns);
    for (int i = 0; i < kWarmUpRuns + kMeasuredRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        {
            QPainter painter(&image);
            tavrine::paintWorldMap(painter, QSizeF(size), data);
        }
        const double microseconds = double(timer.nsecsElapsed()) / 1000.0;
        if (i >= kWarmUpRuns)
            runs.push_back(microseconds);
    }
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    tavrine::AppTheme::installFonts();

    const auto servers = tavrine::builtInServers();
    const tavrine::MapData nothingLit{servers, std::nullopt};
    const tavrine::MapData twoLit{servers, QStringLiteral("nl-amsterdam")}; // AMS and BRU

    QTextStream out(stdout);
    out << "one full repaint of the world map, median of " << kMeasuredRuns << " runs\n";
    for (const QSize size : {QSize(378, 200), QSize(1440, 580)}) {
        out << QStringLiteral("  %1 x %2: %3 us with no site lit, %4 us with two sites lit\n")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(medianPaintMicroseconds(size, nothingLit), 0, 'f', 0)
                   .arg(medianPaintMicroseconds(size, twoLit), 0, 'f', 0);
    }
    return 0;
}
