// Entry point of the Tavrine VPN desktop client.

#include "build_settings.h"
#include "main/application_options.h"
#include "main/command_line.h"
#include "main/desktop_session.h"
#include "main/frame_watch.h"
#include "main/maintenance.h"
#include "main/tavrine_app.h"
#include "platform/platform.h"
#include "services/api/tls_trust.h"
#ifdef TAVRINE_SERVICE_OVER_PIPE
#include "service/protocol/pipe_protocol.h"
#include "services/connection/pipe_tunnel_control.h"
#endif
#include "services/core/settings.h"
#include "services/language/language_service.h"
#include "services/logging/app_log.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(TavrinePlugin)

namespace {

// After the first frame, the TLS settings are built once the frame's own work has settled.
constexpr int kTlsAfterFirstFrameMs = 50;
constexpr int kLongestTlsHoldMs = 1000;

// --help and --version must work without a display, so they are answered before any window
// system is touched.
bool asksOnlyForInformation(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help" || argument == "-?" || argument == "--help-all"
            || argument == "-v" || argument == "--version")
            return true;
    }
    return false;
}

// Printed here rather than by the parser: on Windows, Qt shows the answer in a message box
// whenever the program has no console of its own, even when its output is redirected.
int answerInformation(QCommandLineParser &parser)
{
    if (!parser.parse(QCoreApplication::arguments()) || parser.isSet(QStringLiteral("help-all")))
        parser.process(QCoreApplication::arguments()); // the parser's own errors and the Qt options
    const auto text = parser.isSet(QStringLiteral("version"))
                          ? QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                         QCoreApplication::applicationVersion())
                          : parser.helpText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return 0;
}

// Answers on the console, without a window system, in the user's language: `answer` gets the
// parser with every option described.
int answerOnConsole(int &argc, char *argv[], const std::function<int(QCommandLineParser &)> &answer)
{
    tavrine::platform::useParentConsole();
    QCoreApplication application(argc, argv);
    tavrine::application_options::nameApplication();
    tavrine::Settings settings;
    const tavrine::LanguageService language(&settings);
    QCommandLineParser parser;
    tavrine::application_options::describe(parser);
    return answer(parser);
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksOnlyForInformation(argc, argv))
        return answerOnConsole(argc, argv, answerInformation);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (tavrine::maintenance::isAsked(arguments)) {
        // The uninstaller's requests.
        return answerOnConsole(argc, argv, [](QCommandLineParser &parser) {
            parser.process(*QCoreApplication::instance());
            return tavrine::maintenance::run(parser);
        });
    }
    if (tavrine::command_line::isCommand(arguments)) {
        // A command for the running instance.
        return answerOnConsole(argc, argv, [](QCommandLineParser &parser) {
            return tavrine::command_line::run(parser, QCoreApplication::arguments());
        });
    }

    QCommandLineParser parser;

    // The tray icon and its menu are widgets.
    QApplication application(argc, argv);
    // The root's LanguageService installs the user's language before the window loads; these
    // option texts are only ever printed by the --help above.
    tavrine::application_options::nameApplication();
    tavrine::application_options::describe(parser);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrine VPN"));
    QGuiApplication::setDesktopFileName(tavrine::build::kAppId.toString());
    parser.process(application);

    // One instance per user: a second launch brings the first one's window forward and ends.
    if (tavrine::command_line::handOverToRunningInstance())
        return 0;
    tavrine::app_log::install();

    tavrine::AppTheme::registerFonts();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // The first frame needs no TLS: the start-up requests wait until it is on screen (or, for a
    // window that starts hidden, until kLongestTlsHoldMs have passed).
    tavrine::TlsTrust::holdBuilds();
    tavrine::TavrineAppOptions options;
#ifdef TAVRINE_SERVICE_OVER_PIPE
    // A test's build of the Linux app that asks the system service over the local socket, as
    // the Windows app does, so that the two can be set side by side (tests/windows).
    options.tunnelControl = [](tavrine::Settings *, QObject *parent) -> tavrine::TunnelControl * {
        return new tavrine::PipeTunnelControl(QString::fromLatin1(tavrine::pipe_protocol::kServerName), parent);
    };
#endif
    tavrine::TavrineApp root(nullptr, std::move(options));
    if (!root.show(!parser.isSet(tavrine::application_options::kMinimized)))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(root.engine().rootObjects().constFirst());
    tavrine::DesktopSession desktop(root, window);
    desktop.startAfterFirstFrame();

    tavrine::FrameWatch frames(window);
    QObject::connect(&frames, &tavrine::FrameWatch::framePresented, &application, [] {
        QTimer::singleShot(kTlsAfterFirstFrameMs, &tavrine::TlsTrust::releaseBuilds);
    }, Qt::SingleShotConnection);
    QTimer::singleShot(kLongestTlsHoldMs, &tavrine::TlsTrust::releaseBuilds);
    if (parser.isSet(tavrine::application_options::kQuitAfterFirstFrame))
        frames.quitAfterFirstFrame();
    frames.reportAtQuitIfAsked();
    if (const auto &quitAfter = tavrine::application_options::kQuitAfter; parser.isSet(quitAfter))
        QTimer::singleShot(parser.value(quitAfter).toInt(), &application, &QGuiApplication::quit);
    return QGuiApplication::exec();
}
