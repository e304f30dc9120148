/*
 * Plays the running tunnel client: checks the identity, applies the start-up switches, tries to
 * open a TUN device, then stays in the event loop until something ends it. Early failures return
 * an exit code directly, while later ones come from timers that need the loop. The order matters
 * to whoever watches the output, as "ready" is printed only after set-up is done.
 */
#include "run_command.h"

#include "console_output.h"
#include "identity_file.h"
#include "peer_traffic.h"
#include "self_routes.h"
#include "termination_signals.h"
#include "tun_device.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFloodChunkBytes = 4096; // small enough that a full pipe blocks us part-way
constexpr auto kAdministratorMessage = "creating the TUN device requires root/administrator privileges\n";

void floodStandardError(int totalBytes)
{
    // The text is padded to 79 characters plus a newline, so 52 lines of 80 fill a chunk. A total
    // of 10000 bytes goes out as 4096, 4096 and 1808, and a piece may end in mid-line.
    QString line = u"usque-standin: stderr flood "_s;
    line += QString(79 - line.size(), u'.') + u'\n';
    QString chunk;
    while (chunk.size() < kFloodChunkBytes)
        chunk += line;
    for (int remaining = totalBytes; remaining > 0; remaining -= kFloodChunkBytes)
        printError(chunk.left(qMin(remaining, kFloodChunkBytes)));
}

// The client's own failure: its last words on stderr, then the exit code.
void failLater(std::chrono::milliseconds delay, const StandinSwitches& switches)
{
    // Text and code are copied into the lambda, so it does not depend on switches when it fires.
    QTimer::singleShot(delay, [text = switches.exitStderrText, code = switches.exitCode] {
        printError(text);
        QCoreApplication::exit(code);
    });
}

} // namespace

int runTunnelCommand(const QString& configPath, const StandinSwitches& switches)
{
    if (!holdsPrivateKey(configPath)) {
        printError(QStringLiteral("no identity in %1\n").arg(configPath));
        return 1;
    }
    const TerminationSignals terminationSignals(switches.ignoreTerm);

    if (switches.floodStderrBytes > 0)
        floodStandardError(switches.floodStderrBytes);

    // An unset optional does not equal 0 and passes on. Zero returns directly, because
    // QCoreApplication::exit() has no effect before the loop runs.
    if (switches.exitAfterMs == 0) {
        printError(switches.exitStderrText);
        return switches.exitCode;
    }
    if (switches.exitAfterMs)
        failLater(std::chrono::milliseconds(*switches.exitAfterMs), switches);
    // Both timers may be set, and the earlier one decides: 500 ms beats 2 s.
    if (switches.dieAfterS)
        failLater(std::chrono::seconds(*switches.dieAfterS), switches);

    // This sleep blocks the event loop, so with a delay of 500 ms a failure due after 100 ms is
    // handled only once exec() runs.
    if (switches.tunAllowed && switches.tunDelayMs > 0)
        QThread::msleep(ulong(switches.tunDelayMs));
    TunDevice tun;
    // An empty text means the device is open. Having it switched off counts as an error text too,
    // so tunRequired fails in that case as well.
    const QString tunError = switches.tunAllowed
        ? tun.open(switches.tunNameTemplate, switches.tunAddress, switches.tunPeer, switches.tunAddress6, !switches.tunDown)
        : u"switched off"_s;
    SelfRoutes selfRoutes; // undone before the device closes
    if (tunError.isEmpty()) {
        printOutput(QStringLiteral("tun: %1\n").arg(tun.name()));
        if (switches.selfRoute) {
            const QString routeError = selfRoutes.apply(tun.name(), endpointsIn(configPath), !switches.tunAddress6.isEmpty());
            if (!routeError.isEmpty()) {
                printError(u"cannot route into the tunnel: "_s + routeError + u'\n');
                return 1;
            }
        }
    } else if (switches.tunRequired) {
        printError(QLatin1String(kAdministratorMessage));
        return 1;
    } else {
        printOutput(QStringLiteral("running without a TUN device (%1)\n").arg(tunError));
    }

    // Declared out here so the traffic lasts until the loop ends; it stays null when the switch
    // holds no endpoint.
    std::unique_ptr<PeerTraffic> peerTraffic;
    if (const auto peer = parseEndpoint(switches.peerTraffic))
        peerTraffic = std::make_unique<PeerTraffic>(peer->first, peer->second, switches.peerTrafficIntervalMs);

    // A real client keeps logging while it runs; writing must never depend on who reads.
    QTimer chatter;
    // Zero is excluded because a timer with no interval would fire on each pass of the loop.
    if (switches.chatterMs && *switches.chatterMs > 0) {
        QObject::connect(&chatter, &QTimer::timeout, [] { printError(u"usque-standin: tunnel up\n"_s); });
        chatter.start(*switches.chatterMs);
    }

    // Tests wait for this line before sending signals, so the handlers are in place.
    printOutput(u"ready\n"_s);
    // Returns the code given to exit(), such as the one from failLater().
    return QCoreApplication::exec();
}
