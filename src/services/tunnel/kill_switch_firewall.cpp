/*
 * Wraps the platform layer's firewall and DNS operations in coroutines and remembers what they
 * achieved. State changes only after an operation has reported success, so a failure leaves the
 * last known state standing, and its text goes back to the caller. The object may be destroyed
 * while an operation is awaited, so members are touched after a wait only once a QPointer shows it
 * is still there. The notices to be told once are kept by flags that the take functions consume.
 */
#include "services/tunnel/kill_switch_firewall.h"

#include <QPointer>

#include <utility>

namespace tavrine {

namespace {
const QString kBlockingSubtitle = QStringLiteral("Block traffic if VPN drops");
// Short enough for the tile's one line; the notice gives the whole reason.
const QString kNotBlockingSubtitle = QStringLiteral("Not blocking: no firewall rights");
} // namespace

// The capability is asked for once, here; the properties declared CONSTANT rely on it not changing
// afterwards.
KillSwitchFirewall::KillSwitchFirewall(QObject *parent)
    : QObject(parent)
    , m_capability(platform::firewallCapability())
{
}

QString KillSwitchFirewall::blockingSubtitle()
{
    return kBlockingSubtitle;
}

QString KillSwitchFirewall::killSwitchSubtitle() const
{
    return canBlock() ? kBlockingSubtitle : kNotBlockingSubtitle;
}

QString KillSwitchFirewall::notBlockingNotice() const
{
    return QStringLiteral("Traffic is not being blocked: ") + m_capability.reason;
}

QString KillSwitchFirewall::earlierBlockLiftedNotice()
{
    return QStringLiteral("Traffic was still blocked from an earlier run; the block has been lifted.");
}

bool KillSwitchFirewall::takeRepairNotice()
{
    // exchange() returns the old flag: the first call gives true and later ones false, until a
    // successful lift() clears it.
    return !std::exchange(m_repairTold, true);
}

QString KillSwitchFirewall::takeLimitsNotice()
{
    // The empty check comes first, so a call with no limits to tell does not use up the flag.
    if (m_capability.limits.isEmpty() || std::exchange(m_limitsTold, true))
        return {};
    return m_capability.limits;
}

void KillSwitchFirewall::setBlocking(bool value)
{
    if (m_blocking == value)
        return;
    m_blocking = value;
    Q_EMIT blockingChanged();
}

QCoro::Task<QString> KillSwitchFirewall::block(std::optional<QString> tunnelInterface, QStringList peers,
                                               QString clientExecutable)
{
    if (!canBlock())
        co_return notBlockingNotice();
    // Taken before the wait, since `this` may be gone when the coroutine resumes. The parameters
    // are passed by value for a similar reason: they must outlive the caller's arguments.
    QPointer self(this);
    // Built outside the co_await expression: g++ 12 destroys such a temporary twice.
    platform::TunnelBlock request{tunnelInterface, peers, clientExecutable};
    const auto failure = co_await platform::putUpBlock(request);
    if (!self)
        co_return failure;
    // A replacement that failed leaves the earlier block in place (one transaction).
    if (failure.isEmpty()) {
        m_blockedTunnel = tunnelInterface;
        m_needsRepair = false;
        setBlocking(true);
    }
    co_return failure;
}

QCoro::Task<QString> KillSwitchFirewall::pointDnsAtTunnel(QString tunnelInterface)
{
    QPointer self(this);
    const auto failure = co_await platform::pointDnsAtTunnel(tunnelInterface);
    if (self && failure.isEmpty())
        m_dnsInterface = tunnelInterface;
    co_return failure;
}

// DNS is put back even when lifting the block failed. If both fail, the block's failure is the one
// returned; a DNS failure is returned only when the block was lifted.
QCoro::Task<QString> KillSwitchFirewall::lift()
{
    QPointer self(this);
    auto failure = co_await platform::liftBlock();
    if (!self)
        co_return failure;
    if (failure.isEmpty()) {
        m_blockedTunnel.reset();
        m_needsRepair = false;
        m_repairTold = false;
        setBlocking(false);
    }
    const auto dns = co_await platform::restoreDns(m_dnsInterface);
    if (!self)
        co_return failure;
    if (dns.isEmpty())
        m_dnsInterface.reset();
    else if (failure.isEmpty())
        failure = dns;
    co_return failure;
}

QCoro::Task<QString> KillSwitchFirewall::restoreDns()
{
    QPointer self(this);
    const auto failure = co_await platform::restoreDns(m_dnsInterface);
    if (self && failure.isEmpty())
        m_dnsInterface.reset();
    co_return failure;
}

QCoro::Task<bool> KillSwitchFirewall::checkIntact()
{
    QPointer self(this);
    const auto intact = co_await platform::blockIntact();
    if (!self)
        co_return true;
    // `intact` is an optional: an empty one does not equal false, so an unanswered check marks
    // nothing for repair and is returned as true.
    if (m_blocking && intact == false)
        m_needsRepair = true;
    co_return intact.value_or(true);
}

QCoro::Task<bool> KillSwitchFirewall::findEarlierBlock()
{
    QPointer self(this);
    const auto found = co_await platform::blockInPlace();
    if (!self)
        co_return false;
    // Only `blocking` is set; which tunnel the found block lets through stays unknown in
    // m_blockedTunnel.
    if (found.value_or(false))
        setBlocking(true);
    co_return found.value_or(false);
}

} // namespace tavrine
