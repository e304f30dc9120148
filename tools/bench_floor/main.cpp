// The floor of the start-up benchmark: what a Qt Quick window of four controls costs on this
// machine, with the same command-line options and frame report as the app.

#include "main/frame_watch.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Quit after <ms>."),
                                       QStringLiteral("ms"));
    const QCommandLineOption quitAfterFirstFrame(QStringLiteral("quit-after-first-frame"),
                                                 QStringLiteral("Quit once the first frame is on screen."));
    parser.addOptions({quitAfter, quitAfterFirstFrame});
    parser.process(application);

    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/TavrineBenchFloor/Floor.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    tavrine::FrameWatch frames(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    if (parser.isSet(quitAfterFirstFrame))
        frames.quitAfterFirstFrame();
    frames.reportAtQuitIfAsked();
    if (parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &application, &QGuiApplication::quit);
    return QGuiApplication::exec();
}
