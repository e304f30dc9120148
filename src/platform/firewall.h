#pragma once

// The kill switch's block and the tunnel's DNS, behind the platform seam.
//
// Linux: our own nftables table `inet tavrine` (platform/linux/firewall/block_rules.h says what
// it lets through), replaced whole in one transaction by the process that holds CAP_NET_ADMIN
// (the system service). The tunnel client's own traffic is recognised by a cgroup of ours that
// it enters before it runs. DNS goes to 1.1.1.1 through systemd-resolved, or the resolver
// file is taken over and put back exactly.
// Windows: our own WFP provider and sublayer with persistent filters (they outlive the app,
// so a crash keeps the block); the client's traffic is recognised by its executable's app ID,
// and a block is refused when that ID cannot be had.
//
// Every operation reports failure as a text for the user and never throws.

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProcess;

namespace tavrine::platform {

enum class FirewallAccess {
    inProcess,   // this process holds the right itself
    unavailable, // nothing can block in this run
};

struct FirewallCapability
{
    FirewallAccess access = FirewallAccess::unavailable;
    // Why nothing can block, in words for the user; empty when something can.
    QString reason;
    // What a block here cannot do, in words for the user; empty when it does all it should.
    QString limits;
};

// Looks once what this run may do; cheap enough to ask again.
FirewallCapability firewallCapability();

struct TunnelBlock
{
    // The tunnel's interface once it is known, by its name in networkInterfaces() (Windows: the
    // LUID-based name); until then only the client's own traffic and the link's upkeep (DHCP,
    // IPv6 discovery) leave the machine. Named but not there, the block is refused: the one in
    // place stays.
    std::optional<QString> tunnelInterface;
    // The client's peers as literal addresses; empty when not known.
    QStringList peers;
    // The client's executable (Windows recognises the client's traffic by it).
    QString clientExecutable;
};

// Puts up the block, or replaces the one in place with this one. Empty text on success.
[[nodiscard]] QCoro::Task<QString> putUpBlock(TunnelBlock block);
// Removes the block, ours only; nothing to do is success.
[[nodiscard]] QCoro::Task<QString> liftBlock();
// Everything of ours in the firewall, for the uninstaller: the kill switch's block (Windows: and
// the filters standing in for unreachable routes), and DNS put back. Nothing to do is success.
[[nodiscard]] QCoro::Task<QString> liftEveryBlock();
// Whether our block is in place now (also one an earlier run left); nothing when it cannot be
// told (no rights).
[[nodiscard]] QCoro::Task<std::optional<bool>> blockInPlace();
// Whether the block put up (or found) last is still there exactly as it was; false when it is
// gone or another program changed it; nothing when it cannot be told.
[[nodiscard]] QCoro::Task<std::optional<bool>> blockIntact();

// Names are resolved by 1.1.1.1 through the tunnel from now on (and by 2606:4700:4700::1111
// where the tunnel carries IPv6) / as before again. The interface goes by its name in
// networkInterfaces().
[[nodiscard]] QCoro::Task<QString> pointDnsAtTunnel(QString tunnelInterface);
[[nodiscard]] QCoro::Task<QString> restoreDns(std::optional<QString> tunnelInterface);
// The resolvers the system sends names to now, as it reports them: the tunnel's own when it is
// given, else every one the system uses. Empty when it cannot be told.
[[nodiscard]] QCoro::Task<QStringList> resolversInUse(std::optional<QString> tunnelInterface);

// Places the tunnel client where the block lets its own traffic out: prepare() before the
// client's QProcess::start(), and the child enters the client's cgroup between fork and exec
// (Linux; a client outside the cgroup has its packets blocked like everyone else's). On
// Windows it does nothing: the filters know the client by its executable.
class TunnelClientConfinement
{
public:
    TunnelClientConfinement();
    ~TunnelClientConfinement();
    TunnelClientConfinement(const TunnelClientConfinement &) = delete;
    TunnelClientConfinement &operator=(const TunnelClientConfinement &) = delete;

    void prepare(QProcess &process);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace tavrine::platform
