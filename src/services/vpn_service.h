#pragma once

// The connection controller: the one observable owner of the tunnel's state. It drives the
// tunnel client through UsqueService, keeps the state machine, the user-facing error
// message and the statistics, holds the location catalogue and the connection settings,
// and follows the account service: no tunnel without an account. It never raises to its
// callers: every failure ends in the error state with a message, and a notification.

#include "models/vpn_models.h"
#include "services/traffic_counter.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <chrono>
#include <optional>

namespace tavrine {

class AccountService;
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
    // warp-cli needs a moment per state change; it is asked this often ...
    std::chrono::milliseconds warpPollInterval{500};
    // ... and at most this many times.
    int warpPolls = 10;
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

public:
    explicit VPNService(UsqueService *usque, QObject *parent = nullptr, VpnTiming timing = {});
    ~VPNService() override;

    VPNState state() const { return m_state; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    const QList<ServerConfig> &servers() const { return m_servers; }
    const std::optional<ServerConfig> &selectedServer() const { return m_selectedServer; }
    QString selectedServerId() const { return m_selectedServer ? m_selectedServer->id : QString(); }
    const ConnectionStats &stats() const { return m_stats; }
    bool killSwitch() const { return m_killSwitch; }
    bool autoConnect() const { return m_autoConnect; }
    bool isSignedIn() const;

    // Brings the tunnel up, or records why not.
    [[nodiscard]] QCoro::Task<> connect();
    // Takes the tunnel down, or leaves the error state.
    [[nodiscard]] QCoro::Task<> disconnect();
    void clearError();

    // Binds to the account service; the root calls it after creation and after every
    // change of the account service.
    void updateAccount(AccountService *accountService);

    // Makes a location the selected one and stores the choice; the tunnel is left alone.
    void selectServer(const ServerConfig &server);
    // Makes a location the selected one, stores it, and (re)connects.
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

    // Reads "killSwitch", "autoConnect" and "selectedServer" from the preferences.
    void loadSettings();

Q_SIGNALS:
    // Emitted after every change; views re-read what they show.
    void changed();

private:
    QVariantList serverList() const;
    QVariant selectedServerValue() const;
    std::optional<ServerConfig> serverById(const QString &id) const;
    void notify() { Q_EMIT changed(); }

    [[nodiscard]] QCoro::Task<> connectDesktop();
    [[nodiscard]] QCoro::Task<> disconnectDesktop();
    [[nodiscard]] QCoro::Task<> fetchServersFromBackend();
    [[nodiscard]] QCoro::Task<> autoConnectAfterDelay();
    bool warpCliPresent() const;
    void saveSelectedServer();
    void saveSetting(const QString &key, bool value);

    void startTimers();
    void stopTimers();
    void updateStats();
    void startKillSwitchMonitor();
    void stopKillSwitchMonitor();
    [[nodiscard]] QCoro::Task<> checkTunnel();

    VpnTiming m_timing;
    QPointer<UsqueService> m_usque;
    QPointer<AccountService> m_accountService;
    TrafficCounter m_traffic;

    VPNState m_state = VPNState::disconnected;
    std::optional<QString> m_errorMessage;
    QList<ServerConfig> m_servers;
    std::optional<ServerConfig> m_selectedServer;
    ConnectionStats m_stats;
    bool m_killSwitch = true;
    bool m_autoConnect = false;

    bool m_usqueActive = false;
    std::optional<QDateTime> m_connectedAt;
    QTimer m_statsTimer;
    QTimer m_tickTimer;
    QTimer m_killSwitchTimer;
    bool m_serversFetched = false;
    bool m_autoConnectTried = false;
    bool m_busy = false;
};

} // namespace tavrine
