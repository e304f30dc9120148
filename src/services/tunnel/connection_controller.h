#pragma once

// The connection controller: the one owner of the tunnel's state. It drives the tunnel client
// (tunnel_client.h), routes the traffic into the tunnel and verifies it, keeps the kill
// switch's block and the tunnel's DNS (kill_switch_firewall.h), watches the tunnel and restarts
// it, and keeps the running connection's figures (traffic_statistics.h). It knows nothing of
// accounts or catalogues: whoever calls it has decided that a tunnel is wanted, and for which
// location. It never raises to its callers: every failure ends in the error state with a
// message.
//
// One operation at a time. connect, disconnect, the kill switch's setting, the monitor's
// restart and the start-up check of an earlier run only say what they want; one sequencer
// brings the tunnel and the block there, step by step, and is the only code that starts or
// stops the client, changes the block or changes the state (enter()). A request that arrives
// while it works changes what it aims at: a disconnect calls off a connect in progress, a
// connect to another location during a connect or a disconnect ends on the new location.
// Every operation returns when the sequencer has settled.
//
// The kill switch's block, once it stands, is lifted only by a deliberate disconnect or by
// turning the kill switch off; a lost tunnel, a failed restart and any failed connect keep it
// (but the first connect from a state without a block, which takes its own block with it).

#include "models/vpn_models.h"
#include "services/tunnel/traffic_statistics.h"
#include "services/tunnel/tunnel_routing.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>

namespace tavrine {

class KillSwitchFirewall;
class Settings;
class TunnelClient;

// Fixed waits and periods of the controller; tests may shorten them.
struct ConnectionTiming
{
    // The connection's figures refresh once a second.
    std::chrono::milliseconds statsInterval{1000};
    // How often the monitor looks for a lost tunnel and checks the block.
    std::chrono::milliseconds killSwitchInterval{5000};
    // Lets the old tunnel go before a location switch starts the new one.
    std::chrono::milliseconds switchPause{500};
    // Where the tunnel's adapter is known by name (Windows: "usque"), the driver may bring it up
    // only after the start counts as done (its first install); it is looked for this often ...
    std::chrono::milliseconds lateInterfaceInterval{500};
    // ... and at most this many times before the connect fails as not routed.
    int lateInterfaceLooks = 20;
    // warp-cli needs a moment per state change; it is asked this often ...
    std::chrono::milliseconds warpPollInterval{500};
    // ... and at most this many times.
    int warpPolls = 10;
    // A tunnel that dies sooner than this after the kill switch brought it back counts as
    // failing again ...
    std::chrono::milliseconds shortLivedTunnel{30000};
    // ... and after this many such restarts in a row the kill switch stops trying.
    int shortLivedRestartLimit = 3;
};

class ConnectionController : public QObject
{
    Q_OBJECT

public:
    // `firewall` puts up the kill switch's block and points DNS at the tunnel; without it
    // nothing is ever blocked and DNS is left alone.
    // `settings` keeps the kill switch's choice, whether the block stood and the routes put up.
    explicit ConnectionController(TunnelClient *client, Settings *settings, KillSwitchFirewall *firewall = nullptr,
                                  ConnectionTiming timing = {}, QObject *parent = nullptr);
    ~ConnectionController() override;

    VPNState state() const { return m_state; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // The location the tunnel is (or is being, or was last) made for; empty until one is asked for.
    // Kept once the tunnel is down.
    const QString &location() const { return m_location; }
    const ConnectionStats &stats() const { return m_statistics.stats(); }
    const std::optional<QDateTime> &connectedAt() const { return m_statistics.connectedAt(); }
    bool killSwitch() const;
    // Our block is in place (as far as this process has put it up or found it).
    bool blocking() const;
    // The resolvers the system sends names to now, read back from it; empty until read.
    const QStringList &dnsServers() const { return m_dnsServers; }
    // The sequencer is working: the tunnel is on its way up or down.
    bool isBusy() const { return m_sequencing; }
    KillSwitchFirewall *firewall() const;
    // The newest part of the tunnel client's own output, secrets hidden (ClientLog::newestOutput).
    QString clientLog() const;

    // Brings the tunnel up for `location`; one that is up (or coming up) for another location
    // is taken down and brought up there. Does nothing when it is already up for it.
    [[nodiscard]] QCoro::Task<> connect(QString location);
    // A fresh tunnel for `location` whatever the tunnel is doing now (down, a pause, up again),
    // also when it is up there already; brought up when it was down.
    [[nodiscard]] QCoro::Task<> switchTo(QString location);
    // Takes the tunnel down (calling off a connect in progress), lifts a block that stands, or
    // leaves the error state.
    [[nodiscard]] QCoro::Task<> disconnect();
    void setKillSwitch(bool value);
    void clearError();

    // Takes over a tunnel client of ours that outlived an earlier run: identified, routed and
    // checked again, it is connected, with its monitor and figures running; a block or DNS that
    // the earlier run left is settled. A client the earlier run left while it was starting is
    // connecting until its device is there (looked for as a fresh start does). Call once,
    // before anything else. True when there was one.
    bool adoptRunningTunnel();

    // Stops every timer and the monitor; a running tunnel client stays up.
    void dispose();

Q_SIGNALS:
    void stateChanged();
    void errorChanged();
    void locationChanged();
    void statsChanged();
    void killSwitchChanged();
    void blockingChanged();
    void dnsServersChanged();
    void busyChanged();
    // The tunnel was lost without anyone asking, and this is what became of it.
    void tunnelLost(tavrine::TunnelLoss outcome);
    // The sequencer has finished: the tunnel is where the last request wanted it, or failed.
    void settled();

private:
    enum class Goal { down, up };
    // What a start found of an earlier run, for the sequencer to settle first.
    enum class EarlierBlock {
        none,
        withTunnel,    // its tunnel was taken over: the block and DNS are asserted for it
        // its client was taken over before it had made its device (the earlier run quit while
        // connecting): the device is looked for as a fresh start does, then as withTunnel
        withStartingTunnel,
        withoutTunnel, // nothing runs: a block it left is kept for a tunnel coming back, else lifted
        keep,          // its tunnel could not be taken over: a block it left holds
    };

    // The sequencer: runs until the tunnel is where the goal says, then emits settled().
    // Callers that arrive while it runs wait for the same settling.
    [[nodiscard]] QCoro::Task<> reachGoal();
    [[nodiscard]] QCoro::Task<> sequence();
    // Enters a state with everything that belongs to it: timestamps, figures, the monitor.
    void enter(VPNState next, std::optional<QString> message = std::nullopt);
    void setError(std::optional<QString> message);
    void setLocation(const QString &location);
    bool ownTunnelHeld() const;

    [[nodiscard]] QCoro::Task<> connectDesktop();
    [[nodiscard]] QCoro::Task<> disconnectDesktop();
    [[nodiscard]] QCoro::Task<> disconnectThroughWarpCli();
    bool warpCliPresent() const;
    void keepTunnelNotes();
    // Routes the internet's traffic into the tunnel interface once it is known (or, for a
    // tunnel taken over from an earlier run, keeps the routes recorded for it) and verifies it.
    // The failure's text for the user, or nothing when the traffic goes through the tunnel.
    std::optional<QString> routeIntoTunnel(bool adopting);
    // Removes exactly the routes added for the tunnel (by this run or an earlier one).
    void removeTunnelRoutes();

    // The kill switch's block. Each says in the error message what went wrong, if anything.
    bool blockWanted() const;
    // Puts up the block, or replaces it with one that also lets the tunnel through.
    [[nodiscard]] QCoro::Task<> blockOutsideTunnel(std::optional<QString> tunnelInterface);
    [[nodiscard]] QCoro::Task<> liftBlock();
    // Brings the block where the kill switch and the tunnel want it once the sequencer has
    // settled: up with the tunnel let through, kept without it, put back when found broken,
    // lifted when the switch is off or a deliberate disconnect asked.
    [[nodiscard]] QCoro::Task<> settleBlock();
    // A block an earlier run left: kept for a tunnel that is coming back, else lifted and said.
    [[nodiscard]] QCoro::Task<> settleEarlierBlock(EarlierBlock earlier);
    // The client of an earlier run, taken over: routed and checked, then connected; or, when
    // its traffic would not all go through it, taken down with the user told. What is left of
    // the earlier run's block to settle.
    EarlierBlock takeOverTunnel(const QJsonObject &notes);
    // The same for a client taken over while it was starting, once its device is there (or
    // the looks a fresh start makes for it are used up).
    [[nodiscard]] QCoro::Task<EarlierBlock> takeOverStartingTunnel();
    // Names go to the tunnel's resolver while it is up, whatever the kill switch says: a
    // resolver on the local network would otherwise be reached outside the tunnel.
    [[nodiscard]] QCoro::Task<> pointDnsIntoTunnel();
    [[nodiscard]] QCoro::Task<> restoreDns();
    [[nodiscard]] QCoro::Task<> refreshDnsServers();
    void tell(const QString &notice);

    // Runs the monitor while there is something to watch: a tunnel of ours, or a block.
    void updateMonitor();
    [[nodiscard]] QCoro::Task<> checkTunnel();
    void tunnelFoundLost();
    // A lost tunnel the kill switch could not bring back: down, with the reason told.
    void giveUpLostTunnel();

    ConnectionTiming m_timing;
    QPointer<TunnelClient> m_client;
    QPointer<KillSwitchFirewall> m_firewall;
    Settings *m_settings;
    TrafficStatistics m_statistics;
    TunnelRouter m_routing;

    VPNState m_state = VPNState::disconnected;
    std::optional<QString> m_errorMessage;
    QString m_location;
    QStringList m_dnsServers;

    // What the sequencer aims at, and for which request: another location asks for a fresh tunnel.
    Goal m_goal = Goal::down;
    quint64 m_wantedTunnel = 0;
    quint64 m_runningTunnel = 0;
    bool m_sequencing = false;
    bool m_disposed = false;
    // Every request, and every change the sequencer must act on, counts up by one.
    quint64 m_requests = 0;
    // A deliberate disconnect asked: the block goes. Any other way down keeps it.
    bool m_liftBlockWanted = false;
    EarlierBlock m_earlierBlock = EarlierBlock::none;
    // The monitor found our tunnel gone; the sequencer brings it back.
    bool m_lost = false;
    // Restarts in a row whose tunnel died again soon after it came back.
    int m_shortLivedRestarts = 0;
    bool m_upAfterRestart = false;
    QElapsedTimer m_upSince;
    // The monitor looks for a lost tunnel (from each connect until the kill switch is turned off).
    bool m_tunnelWatched = false;
    bool m_clientActive = false;
    QTimer m_monitorTimer;
};

} // namespace tavrine
