// Saves what an X window shows as a PNG, through Qt's own X11 platform: the Wine and the Linux
// rendering of the app are taken alike, from the X server both draw into (Xvfb in the tests).
//
// Usage: tavrine-capture-window <X window id> <out.png>     (DISPLAY names the server)

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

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
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window);
    if (shot.isNull() || !shot.save(arguments.at(2))) {
        std::fprintf(stderr, "could not capture window %s into %s\n", qPrintable(arguments.at(1)), qPrintable(arguments.at(2)));
        return 1;
    }
    std::printf("%dx%d\n", shot.width(), shot.height());
    return 0;
}
