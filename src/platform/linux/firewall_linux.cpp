#include "platform/firewall.h"

#include "platform/command_runner.h"
#include "platform/platform.h"

#include "block_actions.h"
#include "client_cgroup.h"
#include "nft_session.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace tavrine::platform {

namespace {

constexpr int kCapNetAdmin = 12; // linux/capability.h: CAP_NET_ADMIN

bool holdsNetAdmin()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Read whole: a /proc file reports no size, so QFile::atEnd() would end the loop at once.
    const auto lines = status.readAll().split('\n');
    for (const auto &line : lines) {
        if (line.startsWith("CapEff:")) {
            bool ok = false;
            const auto mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> kCapNetAdmin & 1u);
        }
    }
    return false;
}

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

std::vector<std::string> stdStrings(const QStringList &list)
{
    std::vector<std::string> result;
    for (const auto &item : list)
        result.push_back(item.toStdString());
    return result;
}

} // namespace

// Without a cgroup v2 hierarchy the tunnel client's packets cannot be told apart from anyone
// else's, so the block opens the client's peers to every program (block_rules.h).
QString blockLimits()
{
    if (firewall::locateClientCgroup())
        return {};
    return QStringLiteral("This system has no cgroup v2 hierarchy, so while traffic is blocked the VPN server's "
                          "address stays reachable for every program on this computer, not only for the tunnel "
                          "client. Everything else is blocked.");
}

FirewallCapability firewallCapability()
{
    // The system service runs as root; an app that holds the tunnel itself needs the same.
    if (holdsNetAdmin())
        return {FirewallAccess::inProcess, {}, blockLimits()};
    return {FirewallAccess::unavailable, QStringLiteral("Tavrine has no network-administrator rights here."), {}};
}

namespace {
// Our table as nft listed it right after this run put it up or found it: the block is whole
// while a listing reads the same.
std::optional<std::string> g_blockListing;

void rememberBlockListing()
{
    const auto listing = firewall::ourTableListing();
    g_blockListing = listing.ok ? std::optional<std::string>(listing.output) : std::nullopt;
}
} // namespace

QCoro::Task<QString> putUpBlock(TunnelBlock block)
{
    firewall::BlockRequest request;
    if (block.tunnelInterface)
        request.tunnelInterface = block.tunnelInterface->toStdString();
    request.peers = stdStrings(block.peers);
    switch (firewallCapability().access) {
    case FirewallAccess::inProcess: {
        const auto failure = text(firewall::applyBlock(request));
        if (failure.isEmpty())
            rememberBlockListing();
        co_return failure;
    }
    case FirewallAccess::unavailable:
        break;
    }
    co_return firewallCapability().reason;
}

QCoro::Task<QString> liftBlock()
{
    switch (firewallCapability().access) {
    case FirewallAccess::inProcess:
        g_blockListing.reset();
        co_return text(firewall::liftBlock());
    case FirewallAccess::unavailable:
        break;
    }
    co_return QString(); // nothing can have been put up by this run
}

QCoro::Task<std::optional<bool>> blockInPlace()
{
    switch (firewallCapability().access) {
    case FirewallAccess::inProcess: {
        const bool exists = firewall::ourTableExists();
        if (exists)
            rememberBlockListing();
        co_return exists;
    }
    case FirewallAccess::unavailable:
        break;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> blockIntact()
{
    if (firewallCapability().access != FirewallAccess::inProcess)
        co_return std::nullopt;
    const auto listing = firewall::ourTableListing();
    if (!listing.ok)
        co_return false; // gone (or another program's table of the same name is in its way)
    co_return !g_blockListing || *g_blockListing == listing.output;
}

QCoro::Task<QString> pointDnsAtTunnel(QString tunnelInterface)
{
    const auto name = tunnelInterface.toStdString();
    switch (firewallCapability().access) {
    case FirewallAccess::inProcess:
        co_return text(firewall::setTunnelDns(name));
    case FirewallAccess::unavailable:
        break;
    }
    co_return firewallCapability().reason;
}

QCoro::Task<QString> liftEveryBlock()
{
    // The table is all there is of ours; DNS is put back for whichever link had it.
    const auto block = co_await liftBlock();
    const auto dns = co_await restoreDns(std::nullopt);
    co_return block.isEmpty() ? dns : block;
}

QCoro::Task<QString> restoreDns(std::optional<QString> tunnelInterface)
{
    std::optional<std::string> name;
    if (tunnelInterface)
        name = tunnelInterface->toStdString();
    switch (firewallCapability().access) {
    case FirewallAccess::inProcess:
        co_return text(firewall::restoreTunnelDns(name));
    case FirewallAccess::unavailable:
        break;
    }
    co_return QString();
}

QCoro::Task<QStringList> resolversInUse(std::optional<QString> tunnelInterface)
{
    QStringList servers;
    const auto add = [&servers](const QString &word) {
        // resolvectl may name a server's port, interface or TLS name: "1.1.1.1:53%5#one.one.one.one".
        const auto address = QHostAddress(word.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('%'), 0, 0));
        if (!address.isNull() && !servers.contains(address.toString()))
            servers.append(address.toString());
    };
    if (firewall::resolvedRuns()) {
        QStringList arguments{QStringLiteral("dns")};
        if (tunnelInterface)
            arguments.append(*tunnelInterface);
        const auto result = co_await runCommand(QStringLiteral("/usr/bin/resolvectl"), arguments);
        // "Global: 1.1.1.1", "Link 5 (tun0): 1.1.1.1 2606:4700:4700::1111"
        for (const auto &line : result.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto colon = line.indexOf(QLatin1String(": "));
            if (colon < 0)
                continue;
            for (const auto &word : line.mid(colon + 2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                add(word);
        }
        co_return servers;
    }
    for (const auto &server : firewall::resolverFileServers())
        add(QString::fromStdString(server));
    co_return servers;
}

// ---- the client's cgroup ----

struct TunnelClientConfinement::State
{
    int procsFd = -1; // the cgroup's cgroup.procs, opened before fork

    ~State()
    {
        if (procsFd >= 0)
            ::close(procsFd);
    }
};

TunnelClientConfinement::TunnelClientConfinement()
    : m_state(std::make_shared<State>())
{
}

TunnelClientConfinement::~TunnelClientConfinement() = default;

void TunnelClientConfinement::prepare(QProcess &process)
{
    auto state = std::make_shared<State>();
    if (firewallCapability().access == FirewallAccess::inProcess) {
        if (const auto cgroup = firewall::locateClientCgroup(); cgroup && firewall::ensureClientCgroup(*cgroup).empty())
            state->procsFd = ::open((cgroup->directory + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
    }
    m_state = state;
    // Runs in the child between fork and exec: async-signal-safe calls only. "0" moves the
    // writing process itself; sockets the client opens after exec belong to the cgroup.
    process.setChildProcessModifier([state] {
        if (state->procsFd >= 0)
            [[maybe_unused]] const auto moved = ::write(state->procsFd, "0", 1);
    });
}

} // namespace tavrine::platform
