#include "service/service_core.h"

#include "build_settings.h"
#include "platform/firewall.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>

namespace tavrine {

namespace {

[[nodiscard]] QCoro::Task<int> disconnectAndReport(ConnectionController *controller)
{
    // Adopted at start when one runs; a disconnect stops it, lifts the block and puts DNS back.
    co_await controller->disconnect();
    if (controller->state() != VPNState::disconnected || controller->blocking()) {
        const auto failure = controller->errorMessage().value_or(QStringLiteral("the tunnel could not be stopped"));
        std::fprintf(stderr, "tavrine-service: %s\n", qPrintable(failure));
        co_return 1;
    }
    // Whatever else of ours an earlier version or a crash left in the firewall goes too.
    const auto left = co_await platform::liftEveryBlock();
    if (!left.isEmpty()) {
        std::fprintf(stderr, "tavrine-service: the block could not be lifted: %s\n", qPrintable(left));
        co_return 1;
    }
    std::fprintf(stderr, "tavrine-service: no tunnel or block of ours is left\n");
    co_return 0;
}

} // namespace

ServiceCore::ServiceCore()
    : m_controller(&m_client, &m_settings, &m_firewall)
{
    m_controller.adoptRunningTunnel(); // a tunnel and block of an earlier run are ours again
}

int ServiceCore::liftEverything()
{
    // Waited for in a loop of its own: with nothing to lift it is done before any loop turns.
    return QCoro::waitFor(disconnectAndReport(&m_controller));
}

void ServiceCore::nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrine"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrine"));
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1 (%2)").arg(build::kVersionName).arg(build::kBuildNumber));
}

void ServiceCore::describeCommonOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Tavrine VPN system service"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(liftBlockOption());
}

const QCommandLineOption &ServiceCore::liftBlockOption()
{
    static const QCommandLineOption option(
        QStringLiteral("lift-block"), QStringLiteral("Stop the tunnel, lift the kill switch's block, put DNS back, exit."));
    return option;
}

} // namespace tavrine
