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

#include "build_settings.h"
#include "service/identity_takeover.h"
#include "service/protocol/service_protocol.h"
#include "service/polkit_authority.h"
#include "service/service_object.h"
#include "services/core/detached_task.h"
#include "services/core/settings.h"
#include "services/logging/log_categories.h"
#include "services/tunnel/connection_controller.h"
#include "services/tunnel/kill_switch_firewall.h"
#include "services/tunnel/usque_service.h"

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

[[nodiscard]] QCoro::Task<int> liftEverything(tavrine::ConnectionController *controller)
{
    // Adopted at start when one runs; a disconnect stops it, lifts the block and puts DNS back.
    co_await controller->disconnect();
    const bool done = !controller->blocking() && controller->state() == tavrine::VPNState::disconnected;
    std::fprintf(stderr, "tavrine-service: %s\n",
                 done ? "no tunnel or block of ours is left" : qPrintable(controller->errorMessage().value_or(QString())));
    co_return done ? 0 : 1;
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
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrine"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrine"));
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1 (%2)").arg(tavrine::build::kVersionName).arg(tavrine::build::kBuildNumber));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavrine VPN system service"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption stateDir(QStringLiteral("state-dir"),
                                      QStringLiteral("Where the service keeps its state (default %1).")
                                          .arg(QLatin1String(kDefaultStateFolder)),
                                      QStringLiteral("folder"));
    const QCommandLineOption liftBlock(QStringLiteral("lift-block"),
                                       QStringLiteral("Stop the tunnel, lift the kill switch's block, put DNS back, exit."));
    parser.addOption(stateDir);
    parser.addOption(liftBlock);
    parser.process(application);

    if (::geteuid() != 0)
        qCWarning(tavrine::lcService) << "not running as root: the tunnel, its routes and the block will fail";

    tavrine::UsqueService client;
    tavrine::KillSwitchFirewall firewall;
    tavrine::Settings settings; // in the state folder, like everything the service keeps
    tavrine::ConnectionController controller(&client, &settings, &firewall);
    controller.adoptRunningTunnel(); // a tunnel and block of an earlier run are ours again

    if (parser.isSet(liftBlock)) {
        // Waited for in a loop of its own: with nothing to lift it is done before any loop turns.
        return QCoro::waitFor(liftEverything(&controller));
    }

    tavrine::registerServiceProtocolTypes();
    tavrine::PolkitAuthority::registerTypes();
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCCritical(tavrine::lcService) << "no system bus:" << bus.lastError().message();
        return 1;
    }
    tavrine::PolkitAuthority authority(bus);
    tavrine::ServiceRequests requests(&controller, &authority);
    requests.setBeforeConnect([&client](const tavrine::ServiceCaller &caller) {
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
    controller.dispose(); // the tunnel stays up, for the next start
    return code;
}
