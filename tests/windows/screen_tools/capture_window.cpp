// Saves what an X window shows as a PNG, through Qt's own X11 platform: the Wine and the Linux
// rendering of the app are taken alike, from the X server both draw into (Xvfb in the tests).
//
// Usage: tavrine-capture-window <X window id> <out.png>     (DISPLAY names the server)

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kLongestDrawMs = 30000;
constexpr unsigned long kRetryPauseMs = 250;

// Wine's own small windows (its system tray) may lie over a part of a window that is not drawn
// yet: a window counts as drawn once a fair share of it differs from its background.
constexpr double kDrawnShare = 0.03;

bool isDrawn(const QImage &image)
{
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    qint64 background = 0;
    for (const auto count : std::as_const(counts))
        background = std::max(background, count);
    const qint64 all = qint64(image.width()) * image.height();
    return all - background >= kDrawnShare * double(all);
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the application exists: the window belongs to the X server, so Qt must speak X.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const auto arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: tavrine-capture-window <X window id> <out.png>\n");
        return 2;
    }
    bool ok = false;
    const WId window = arguments.at(1).toULongLong(&ok, 0);
    if (!ok) {
        std::fprintf(stderr, "not a window id: %s\n", qPrintable(arguments.at(1)));
        return 2;
    }
    // A window is mapped before its first frame is drawn, and a busy machine takes a while to
    // draw it: taken again until it is drawn, for a bounded time.
    QPixmap shot;
    QElapsedTimer waited;
    waited.start();
    do {
        if (!shot.isNull())
            QThread::msleep(kRetryPauseMs);
        shot = QGuiApplication::primaryScreen()->grabWindow(window);
    } while (!shot.isNull() && !isDrawn(shot.toImage()) && waited.elapsed() < kLongestDrawMs);
    if (shot.isNull() || !shot.save(arguments.at(2))) {
        std::fprintf(stderr, "could not capture window %s into %s\n", qPrintable(arguments.at(1)), qPrintable(arguments.at(2)));
        return 1;
    }
    std::printf("%dx%d\n", shot.width(), shot.height());
    return 0;
}
