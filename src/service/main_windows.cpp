// tavrine-service.exe: the privileged system service of Tavrine VPN on Windows. It owns the
// tunnel client, the kill switch's filters, the routes and DNS, and offers them to the app and
// its command line over a named pipe (service/pipe/pipe_endpoint.h) whose access list admits
// the users logged on at this computer (platform/windows/service_pipe.h); what each caller may
// change is decided from its token (LocalLogonAuthority). The installer registers it through
// this program; the service control manager runs it as LocalSystem. Its state (preferences,
// the client's identity and record) lives in LocalSystem's own profile, which only LocalSystem
// and administrators may change.
//
//   tavrine-service.exe --run-as-service    how the manager starts it
//   tavrine-service.exe                     serves in this console until Ctrl+C (a developer's
//                                           run, as administrator, with the service stopped; the
//                                           app talks only to a server running as LocalSystem)
//   tavrine-service.exe --install-service   registers the service (or brings it up to date) and starts it
//   tavrine-service.exe --stop-service      stops it and waits until it has
//   tavrine-service.exe --remove-service    stops it and removes its registration
//   tavrine-service.exe --lift-block        stops our tunnel client, lifts the block, puts DNS back
// The last three may go together (the uninstaller's): the service goes first, then the block.
// Exit code 0 when everything asked for was done.
//
// A stop leaves a running tunnel and its block as they are: the next start takes them over
// again, so a restart of the service changes nothing on the network.

#include "platform/windows/system_service.h"
#include "service/pipe/pipe_endpoint.h"
#include "service/protocol/pipe_protocol.h"
#include "service/requests/local_logon_authority.h"
#include "service/service_core.h"
#include "services/logging/app_log.h"
#include "services/logging/log_categories.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

#include <cstdio>
#include <cstring>

namespace {

namespace win32 = tavrine::platform::win32;

// How long a stop is waited for: the service ends within a second; the rest is for a machine
// that is busy.
constexpr DWORD kStopTimeoutMs = 60000;
constexpr char kRunAsService[] = "--run-as-service";


void quitSoon()
{
    // From a thread of the system's: the application ends its loop on its own thread.
    if (auto *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
}

BOOL WINAPI onConsoleControl(DWORD)
{
    quitSoon();
    return TRUE;
}

bool reportOutcome(DWORD error, const char *what)
{
    if (error == ERROR_SUCCESS) {
        std::fprintf(stderr, "tavrine-service: %s\n", what);
        return true;
    }
    std::fprintf(stderr, "tavrine-service: not done: %s (0x%08lx)\n", what, static_cast<unsigned long>(error));
    return false;
}

// This program's path as Windows started it, for the manager to start it the same way.
std::wstring programPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Serves on the pipe until the application quits; `reportRunning` once it serves. Its messages
// go to a log file of its own in its profile's data folder (a service has no console).
int serve(const std::function<void()> &reportRunning)
{
    tavrine::app_log::install(QDir(tavrine::app_log::folder()).filePath(QStringLiteral("tavrine-service.log")));
    tavrine::ServiceCore core;
    tavrine::LocalLogonAuthority authority;
    tavrine::ServiceRequests requests(&core.controller(), &authority);
    tavrine::PipeEndpoint endpoint(&requests);
    if (!endpoint.listen(QString::fromLatin1(tavrine::pipe_protocol::kServerName)))
        return 1; // the reason is logged
    qCInfo(tavrine::lcService) << "serving on" << endpoint.fullServerName();
    reportRunning();
    const int code = QCoreApplication::exec();
    core.dispose();
    return code;
}

int runAsService(int &argc, char *argv[])
{
    // Qt's main thread is the one that makes the application: here the manager's service
    // thread, while this one stays the manager's dispatcher.
    const bool ran = win32::runAsService(win32::kServiceName, {
        .run = [&argc, argv](const std::function<void()> &reportRunning) {
            QCoreApplication application(argc, argv);
            tavrine::ServiceCore::nameApplication();
            return serve(reportRunning);
        },
        .stop = quitSoon,
    });
    if (!ran) {
        std::fprintf(stderr, "tavrine-service: %s is for the service control manager (0x%08lx)\n", kRunAsService,
                     GetLastError());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Nothing of Qt's may run on this thread before the manager has the service's own.
    if (argc == 2 && std::strcmp(argv[1], kRunAsService) == 0)
        return runAsService(argc, argv);

    QCoreApplication application(argc, argv);
    tavrine::ServiceCore::nameApplication();
    const QCommandLineOption installServiceOption(
        QStringLiteral("install-service"), QStringLiteral("Register the service (or bring it up to date) and start it."));
    const QCommandLineOption stopServiceOption(QStringLiteral("stop-service"),
                                               QStringLiteral("Stop the service and wait until it has."));
    const QCommandLineOption removeServiceOption(QStringLiteral("remove-service"),
                                                 QStringLiteral("Stop the service and remove its registration."));
    QCommandLineParser parser;
    tavrine::ServiceCore::describeCommonOptions(parser);
    parser.addOptions({installServiceOption, stopServiceOption, removeServiceOption});
    parser.process(application);

    if (parser.isSet(installServiceOption)) {
        const win32::ServiceRegistration registration{
            .displayName = L"Tavrine VPN",
            .description = L"Connects this computer to Tavrine VPN and keeps its kill switch for the Tavrine VPN app.",
            .program = programPath(),
            .arguments = QString::fromLatin1(kRunAsService).toStdWString(),
        };
        return reportOutcome(win32::installService(registration), "the service is registered and started") ? 0 : 1;
    }
    bool done = true;
    if (parser.isSet(removeServiceOption))
        done = reportOutcome(win32::removeService(win32::kServiceName, kStopTimeoutMs), "the service is removed");
    else if (parser.isSet(stopServiceOption))
        done = reportOutcome(win32::stopService(win32::kServiceName, kStopTimeoutMs), "the service is stopped");
    if (parser.isSet(tavrine::ServiceCore::liftBlockOption()))
        return done && tavrine::ServiceCore().liftEverything() == 0 ? 0 : 1;
    if (parser.isSet(removeServiceOption) || parser.isSet(stopServiceOption))
        return done ? 0 : 1;

    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    return serve([] {});
}
