#pragma once

// The kill switch's block as the rest of the app sees it: whether this run can block at all
// (and if not, why, in words), whether our block is in place right now, and the operations the
// connection controller calls at the moments of the tunnel's life:
//
//   connect starts (kill switch on)      block({})             nothing but the client leaves
//   the tunnel interface becomes known   block({interface})    the tunnel is let through too
//   the tunnel is up (switch on or off)   pointDnsAtTunnel()    names go to 1.1.1.1 through it
//   tunnel lost, any failed connect but   (nothing)             the block stays: fail closed
//     one from a state with no block
//   each tick of the monitor             checkIntact()         a block removed by another
//                                                               program is found, and put back
//   disconnect, sign-out, switch off     lift()                block and DNS back as before
//   the tunnel goes down                 restoreDns()          DNS back as before
//   quit while connected                 (nothing)             tunnel and block stay up
//   start                                 findEarlierBlock()    a block an earlier run left
//
// Failures come back as texts for the user; nothing here throws. Nothing claims a block that
// is not in place: `blocking` follows what the platform layer reported, not what was asked.

#include "platform/firewall.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrine {

class KillSwitchFirewall : public QObject
{
    Q_OBJECT
    // False when this run has no way to block traffic (no rights, no helper).
    Q_PROPERTY(bool canBlock READ canBlock CONSTANT)
    // The Kill Switch's subtitle in Settings: what it does, or that this run does not block.
    Q_PROPERTY(QString killSwitchSubtitle READ killSwitchSubtitle CONSTANT)
    // True while our block is in place (as far as this run has put it up or found it).
    Q_PROPERTY(bool blocking READ blocking NOTIFY blockingChanged)

public:
    explicit KillSwitchFirewall(QObject *parent = nullptr);

    bool canBlock() const { return m_capability.access != platform::FirewallAccess::unavailable; }
    QString killSwitchSubtitle() const;
    // The Kill Switch's subtitle where the block works.
    static QString blockingSubtitle();
    bool blocking() const { return m_blocking; }

    // Told once, at the moment a connect with the kill switch on finds it cannot block.
    QString notBlockingNotice() const;
    // The tunnel interface the block in place lets through; nothing before it is known.
    const std::optional<QString> &blockedTunnel() const { return m_blockedTunnel; }
    // The last check found the block gone or changed: the next block() puts it back.
    bool needsRepair() const { return m_needsRepair; }
    // True once for each block that had to be put back: the user is told once.
    bool takeRepairNotice();
    // What this system's block cannot do (no cgroup v2: the client's peers are open to every
    // program); said once a run, when the first block goes up. Empty otherwise.
    QString takeLimitsNotice();

    // Puts up the block or replaces it with one that also lets `tunnelInterface` through.
    // Empty text on success; on failure `blocking` says what is in place.
    [[nodiscard]] QCoro::Task<QString> block(std::optional<QString> tunnelInterface, QStringList peers,
                                             QString clientExecutable);
    // Lifts the block and puts DNS back. Empty text on success.
    [[nodiscard]] QCoro::Task<QString> lift();
    [[nodiscard]] QCoro::Task<QString> pointDnsAtTunnel(QString tunnelInterface);
    // Puts DNS back as it was before pointDnsAtTunnel (also after an earlier run that did not).
    [[nodiscard]] QCoro::Task<QString> restoreDns();

    // Whether the block stands as it was put up; true also when that cannot be told. A block
    // found gone or changed is marked for repair.
    [[nodiscard]] QCoro::Task<bool> checkIntact();

    // Looks for a block that an earlier run left (it crashed, or quit while connected); sets
    // `blocking` when there is one. False also when it cannot be told.
    [[nodiscard]] QCoro::Task<bool> findEarlierBlock();

    // Said once when a start lifts a block from an earlier run.
    static QString earlierBlockLiftedNotice();

Q_SIGNALS:
    void blockingChanged();

private:
    void setBlocking(bool value);

    platform::FirewallCapability m_capability;
    bool m_blocking = false;
    std::optional<QString> m_blockedTunnel;
    bool m_needsRepair = false;
    bool m_repairTold = false;
    bool m_limitsTold = false;
    std::optional<QString> m_dnsInterface;
};

} // namespace tavrine
