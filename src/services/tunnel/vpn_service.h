#pragma once

// The connection controller: the one observable owner of the tunnel's state. It drives the
// tunnel client through UsqueService, keeps the state machine, the user-facing error
// message and the statistics, holds the location catalogue and the connection settings,
// and follows the account service: no tunnel without an account. It never raises to its
// callers: every failure ends in the error state with a message, and a notification.
//
// One operation at a time. Connect, disconnect, a location switch, the kill switch's restart
// and the account's sign-out only say what they want (the tunnel up, for which location, or
// down); one sequencer brings the tunnel there, step by step, and is the only code that starts
// or stops the client and changes the state. A request that arrives while it works changes
// what it aims at: a disconnect calls off a connect in progress, a switch during a connect or
// a disconnect ends on the new location. Every operation returns when the sequencer has
// settled.

#include "models/vpn_models.h"
#include "services/core/connection_settings.h"
#include "services/locations/server_catalogue.h"
#include "services/tunnel/traffic_counter.h"
#include "services/tunnel/tunnel_routing.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <optional>

namespace tavrine {

class AccountService;
class KillSwitchFirewall;
class UsqueService;

// Fixed waits and periods of the controller; tests may shorten them.
struct VpnTiming
{
    // Statistics and time-based displays refresh once a second.
    std::chrono::milliseconds statsInterval{1000};
    // How often the kill switch looks for a lost tunnel.
    std::chrono::milliseconds killSwitchInterval{5000};
    // Lets the old tunnel go before a location switch starts the new one.
    std::chrono::milliseconds switchPause{500};
    // Gives the window time to settle before auto-connect starts the tunnel.
    std::chrono::milliseconds autoConnectDelay{1000};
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

class VPNService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(tavrine::VPNState state READ state NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY changed)
    Q_PROPERTY(QVariantList servers READ serverList NOTIFY changed)
    Q_PROPERTY(QVariant selectedServer READ selectedServerValue NOTIFY changed)
    Q_PROPERTY(QString selectedServerId READ selectedServerId NOTIFY changed)
    Q_PROPERTY(tavrine::ConnectionStats stats READ stats NOTIFY changed)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY changed)
    Q_PROPERTY(bool autoConnect READ autoConnect NOTIFY changed)
    // The resolvers the system sends names to now, read back from it (the tunnel's own while
    // connected); empty until read.
    Q_PROPERTY(QStringList dnsServers READ dnsServers NOTIFY changed)

public:
    // `firewall` puts up the kill switch's block; without it nothing is ever blocked.
    explicit VPNService(UsqueService *usque, QObject *parent = nullptr, VpnTiming timing = {},
                        KillSwitchFirewall *firewall = nullptr);
    ~VPNService() override;

    VPNState state() const { return m_state; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    const QList<ServerConfig> &servers() const { return m_catalogue.servers(); }
    const std::optional<ServerConfig> &selectedServer() const { return m_catalogue.selected(); }
    QString selectedServerId() const { return selectedServer() ? selectedServer()->id : QString(); }
    const ConnectionStats &stats() const { return m_stats; }
    bool killSwitch() const { return m_settings.killSwitch(); }
    bool autoConnect() const { return m_settings.autoConnect(); }
    const QStringList &dnsServers() const { return m_dnsServers; }
    bool isSignedIn() const;
    // The sequencer is working: the tunnel is on its way up or down.
    bool isBusy() const { return m_sequencing; }

    // Brings the tunnel up, or records why not. Does nothing while connecting or connected.
    [[nodiscard]] QCoro::Task<> connect();
    // Takes the tunnel down (calling off a connect in progress), or leaves the error state.
    [[nodiscard]] QCoro::Task<> disconnect();
    void clearError();

    // Takes over a tunnel client of ours that outlived an earlier run of the application:
    // connected, on the stored location, with its monitor and counters running. The root calls
    // it once, before the first updateAccount. True when there was one.
    bool adoptRunningTunnel();

    // Binds to the account service; the root calls it after creation and after every
    // change of the account service. Once the account service has restored its state, no
    // account means no tunnel.
    void updateAccount(AccountService *accountService);

    // Makes a location the selected one and stores the choice; the tunnel is left alone.
    void selectServer(const ServerConfig &server);
    // Makes a location the selected one, stores it, and (re)connects there.
    [[nodiscard]] QCoro::Task<> switchServer(ServerConfig server);

    void setKillSwitch(bool value);
    void setAutoConnect(bool value);

    // Stops every timer and the monitor; a running tunnel client stays up.
    void dispose();

    // For QML: the same operations, started without waiting.
    Q_INVOKABLE void connectTunnel();
    Q_INVOKABLE void disconnectTunnel();
    Q_INVOKABLE void clearErrorMessage() { clearError(); }
    Q_INVOKABLE void selectServerById(const QString &id);
    Q_INVOKABLE void switchServerById(const QString &id);
    Q_INVOKABLE void changeKillSwitch(bool value) { setKillSwitch(value); }
    Q_INVOKABLE void changeAutoConnect(bool value) { setAutoConnect(value); }

    // Reads the connection settings and the stored location from the preferences.
    void loadSettings();

Q_SIGNALS:
    // Emitted after every change; views re-read what they show.
    void changed();
    // The tunnel was lost without the user asking, and this is what became of it.
    void tunnelLost(tavrine::TunnelLoss outcome);
    // The sequencer has finished: the tunnel is where the last request wanted it, or failed.
    void settled();

private:
    enum class Goal { down, up };
    // What a start found of an earlier run, for the sequencer to settle first.
    enum class EarlierBlock {
        none,
        withTunnel,    // its tunnel was taken over: the block and DNS are asserted for it
        withoutTunnel, // nothing runs: a block it left is kept for auto-connect, else lifted
        keep,          // its tunnel could not be taken over: a block it left holds
    };

    QVariantList serverList() const;
    QVariant selectedServerValue() const;
    void notify() { Q_EMIT changed(); }

    // The sequencer: runs until the tunnel is where the goal says, then emits settled().
    // Callers that arrive while it runs wait for the same settling.
    [[nodiscard]] QCoro::Task<> reachGoal();
    [[nodiscard]] QCoro::Task<> sequence();
    // Enters a state with everything that belongs to it: timestamps, counters, timers, monitor.
    void enter(VPNState next, std::optional<QString> message = std::nullopt);
    bool ownTunnelHeld() const;

    [[nodiscard]] QCoro::Task<> connectDesktop();
    [[nodiscard]] QCoro::Task<> disconnectDesktop();
    [[nodiscard]] QCoro::Task<> disconnectThroughWarpCli();
    [[nodiscard]] QCoro::Task<> fetchServersFromBackend();
    [[nodiscard]] QCoro::Task<> autoConnectAfterDelay();
    bool warpCliPresent() const;
    void keepTunnelNotes();
    // Routes the internet's traffic into the tunnel interface once it is known (or, for a
    // tunnel taken over from an earlier run, keeps the routes recorded for it). The failure's
    // text for the user, or nothing when the traffic goes through the tunnel.
    std::optional<QString> routeIntoTunnel(bool adopting);
    // Removes exactly the routes added for the tunnel (by this run or an earlier one).
    void removeTunnelRoutes();

    // The kill switch's block. Each says in the window's notice what went wrong, if anything.
    bool blockWanted() const;
    bool blockHeld() const;
    // Puts up the block, or replaces it with one that also lets the tunnel through.
    [[nodiscard]] QCoro::Task<> blockOutsideTunnel(std::optional<QString> tunnelInterface);
    // Lifts the block and puts DNS back, if this run holds them.
    [[nodiscard]] QCoro::Task<> liftBlock();
    // Brings the block where the kill switch and the tunnel want it once the sequencer has
    // settled: up with the tunnel let through, kept without it, put back when found broken,
    // lifted when the switch is off or a deliberate disconnect asked.
    [[nodiscard]] QCoro::Task<> settleBlock();
    // A block an earlier run left: kept for a tunnel that is coming back, else lifted and said.
    [[nodiscard]] QCoro::Task<> settleEarlierBlock(EarlierBlock earlier);
    // Names go to the tunnel's resolver while it is up, whatever the kill switch says: a
    // resolver on the local network would otherwise be reached outside the tunnel.
    [[nodiscard]] QCoro::Task<> pointDnsIntoTunnel();
    [[nodiscard]] QCoro::Task<> restoreDns();
    [[nodiscard]] QCoro::Task<> refreshDnsServers();
    void tell(const QString &notice);

    void startTimers();
    void stopTimers();
    void updateStats();
    // Runs the monitor while there is something to watch: a tunnel of ours, or a block.
    void updateMonitor();
    [[nodiscard]] QCoro::Task<> checkTunnel();
    void tunnelFoundLost();

    VpnTiming m_timing;
    QPointer<UsqueService> m_usque;
    QPointer<KillSwitchFirewall> m_firewall;
    QPointer<AccountService> m_accountService;
    TrafficCounter m_traffic;
    TunnelRouter m_routing;
    ServerCatalogue m_catalogue;
    ConnectionSettings m_settings;

    VPNState m_state = VPNState::disconnected;
    std::optional<QString> m_errorMessage;
    ConnectionStats m_stats;

    // What the sequencer aims at, and for which request: a switch asks for a fresh tunnel.
    Goal m_goal = Goal::down;
    quint64 m_wantedTunnel = 0;
    quint64 m_runningTunnel = 0;
    bool m_sequencing = false;
    bool m_disposed = false;
    // Every request, and every change the sequencer must act on, counts up by one.
    quint64 m_requests = 0;
    // A deliberate disconnect (or sign-out) asked: the block goes. Any other way down keeps it.
    bool m_liftBlockWanted = false;
    EarlierBlock m_earlierBlock = EarlierBlock::none;
    // The monitor looks for a lost tunnel (from each connect until the kill switch is turned off).
    bool m_tunnelWatched = false;
    QStringList m_dnsServers;
    // The monitor found our tunnel gone; the sequencer brings it back.
    bool m_lost = false;
    // Restarts in a row whose tunnel died again soon after it came back.
    int m_shortLivedRestarts = 0;
    bool m_upAfterRestart = false;
    QElapsedTimer m_upSince;

    bool m_usqueActive = false;
    std::optional<QDateTime> m_connectedAt;
    QTimer m_statsTimer;
    QTimer m_tickTimer;
    QTimer m_killSwitchTimer;
    bool m_autoConnectTried = false;
};

} // namespace tavrine
