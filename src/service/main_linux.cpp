// tavrine-service: the privileged system service of Tavrine VPN. It owns the tunnel client, the
// kill switch's block, the routes and DNS, and offers them on the system bus to the unprivileged
// app and command line (service_object.h). Run by systemd as root (packaging/linux/tavrine.service);
// from a build tree, tools/run-sandbox.sh starts it.
//
//   tavrine-service [--state-dir DIR]     serve (DIR: /var/lib/tavrine)
//   tavrine-service --lift-block [...]    stop our tunnel client, lift the block, put DNS back,
//                                         and exit (the package's removal; 0 when all of it went)
//
// A quit (SIGTERM, SIGINT) leaves a running tunnel and its block as they are: the next start
// takes them over again, so a restart of the service changes nothing on the network.

#include "service/identity_takeover.h"
#include "service/polkit_authority.h"
#include "service/protocol/service_protocol.h"
#include "service/service_core.h"
#include "service/service_object.h"
#include "services/logging/log_categories.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kDefaultStateFolder = "/var/lib/tavrine";
int g_signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char signalled = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &signalled, 1);
}

// The state folder holds the tunnel client's identity and the record of what runs: only root
// may enter it. Everything that keeps state (the preferences, the client's data folder) lives there.
bool useStateFolder(const QByteArray &folder)
{
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    if (::chmod(folder.constData(), 0700) != 0)
        return false;
    ::setenv("XDG_DATA_HOME", folder.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.constData(), 1);
    return true;
}

QByteArray stateFolderArgument(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--state-dir") == 0)
            return argv[i + 1];
    }
    return kDefaultStateFolder;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything reads its preferences or data folder.
    const auto stateFolder = stateFolderArgument(argc, argv);
    if (!useStateFolder(stateFolder)) {
        std::fprintf(stderr, "tavrine-service: cannot use the state folder %s\n", stateFolder.constData());
        return 1;
    }
    QCoreApplication application(argc, argv);
    tavrine::ServiceCore::nameApplication();
    QCommandLineParser parser;
    tavrine::ServiceCore::describeCommonOptions(parser);
    const QCommandLineOption stateDir(QStringLiteral("state-dir"),
                                      QStringLiteral("Where the service keeps its state (default %1).")
                                          .arg(QLatin1String(kDefaultStateFolder)),
                                      QStringLiteral("folder"));
    parser.addOption(stateDir);
    parser.process(application);

    if (::geteuid() != 0)
        qCWarning(tavrine::lcService) << "not running as root: the tunnel, its routes and the block will fail";

    tavrine::ServiceCore core; // its state in the state folder
    if (parser.isSet(tavrine::ServiceCore::liftBlockOption()))
        return core.liftEverything();

    tavrine::registerServiceProtocolTypes();
    tavrine::PolkitAuthority::registerTypes();
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCCritical(tavrine::lcService) << "no system bus:" << bus.lastError().message();
        return 1;
    }
    tavrine::PolkitAuthority authority(bus);
    tavrine::ServiceRequests requests(&core.controller(), &authority);
    requests.setBeforeConnect([&client = core.client()](const tavrine::ServiceCaller &caller) {
        // A desktop user's identity from before the service; root has none of its own to bring.
        if (caller.unixUser && *caller.unixUser != 0 && !client.hasIdentity())
            tavrine::takeOverIdentity(*caller.unixUser, client.configPath());
    });
    tavrine::ServiceObject object(&requests, bus);
    if (!object.publish())
        return 1;

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        std::signal(SIGTERM, onQuitSignal);
        std::signal(SIGINT, onQuitSignal);
    }
    QSocketNotifier quitNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    qCInfo(tavrine::lcService) << "serving on the system bus as" << tavrine::service_protocol::kBusName;
    const int code = QCoreApplication::exec();
    core.dispose();
    return code;
}
