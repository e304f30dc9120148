#pragma once

// The connection as the window, the tray and the command line see it: the tunnel's state,
// message and figures from the tunnel's controller (tunnel_control.h, in this process or in the
// system service), the location catalogue and its stored choice, and the session's rules that
// bind the tunnel to the account: no connect without an account, sign-out ends the tunnel,
// auto-connect once per signed-in period.
//
// It never raises to its callers: a refusal (no account) ends in the error state with a
// message, like the controller's own failures. Every operation returns when the controller has
// settled.

#include "models/vpn_models.h"
#include "services/locations/server_catalogue.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <optional>

namespace tavrine {

class AccountService;
class Settings;
class TunnelControl;

// Fixed waits of the connection's session rules; tests may shorten them.
struct VpnTiming
{
    // Gives the window time to settle before auto-connect starts the tunnel.
    std::chrono::milliseconds autoConnectDelay{1000};
};

class VPNService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(tavrine::VPNState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY stateChanged)
    // The location catalogue, as the list model every view of it shows.
    Q_PROPERTY(tavrine::ServerCatalogue *locations READ locations CONSTANT)
    Q_PROPERTY(QVariant selectedServer READ selectedServerValue NOTIFY locationsChanged)
    Q_PROPERTY(QString selectedServerId READ selectedServerId NOTIFY locationsChanged)
    Q_PROPERTY(tavrine::ConnectionStats stats READ stats NOTIFY statsChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY killSwitchChanged)
    Q_PROPERTY(bool autoConnect READ autoConnect NOTIFY autoConnectChanged)
    // The resolvers the system sends names to now, read back from it (the tunnel's own while
    // connected); empty until read.
    Q_PROPERTY(QStringList dnsServers READ dnsServers NOTIFY protectionChanged)
    // The kill switch's block is in place, whether anything can block here, and the Kill
    // Switch row's words for it.
    Q_PROPERTY(bool blocking READ blocking NOTIFY protectionChanged)
    Q_PROPERTY(bool canBlock READ canBlock NOTIFY protectionChanged)
    Q_PROPERTY(QString killSwitchSubtitle READ killSwitchSubtitle NOTIFY protectionChanged)
    // The tunnel's controller can be reached; otherwise why not, and what to do, in words.
    Q_PROPERTY(bool controllerReachable READ controllerReachable NOTIFY stateChanged)
    Q_PROPERTY(QString unreachableReason READ unreachableReason NOTIFY stateChanged)

public:
    // What choosing a location does besides selecting it; each place that offers a choice
    // says which it means, and chooseLocation() applies it.
    enum class LocationChoice {
        // Only the selection changes; the tunnel is left as it is (the map).
        Select,
        // The tunnel comes up there: reconnected after a pause when up or on its way, connected
        // when down (the Connect tab's picker, `tavrine connect <location>`).
        Switch,
        // Reconnected there at once only when it is up; a tunnel down or on its way is left
        // alone (the Locations tab).
        SelectAndReconnect,
    };
    Q_ENUM(LocationChoice)

    // `settings` keeps the chosen location, the backend's last list and auto-connect.
    VPNService(TunnelControl *tunnel, Settings *settings, QObject *parent = nullptr, VpnTiming timing = {});
    ~VPNService() override;

    VPNState state() const;
    std::optional<QString> errorMessage() const;
    QString errorMessageText() const { return errorMessage().value_or(QString()); }
    const QList<ServerConfig> &servers() const { return m_catalogue.servers(); }
    ServerCatalogue *locations() { return &m_catalogue; }
    const std::optional<ServerConfig> &selectedServer() const { return m_catalogue.selected(); }
    QString selectedServerId() const { return selectedServer() ? selectedServer()->id : QString(); }
    ConnectionStats stats() const;
    bool killSwitch() const;
    bool autoConnect() const;
    QStringList dnsServers() const;
    bool blocking() const;
    bool canBlock() const;
    QString killSwitchSubtitle() const;
    bool controllerReachable() const;
    QString unreachableReason() const;
    bool isSignedIn() const;
    // The tunnel is on its way up or down.
    bool isBusy() const;
    TunnelControl *tunnel() const;

    // Brings the tunnel up at the selected location, or records why not. Does nothing while
    // connecting or connected there.
    [[nodiscard]] QCoro::Task<> connect();
    // Takes the tunnel down (calling off a connect in progress), lifts a block that stands, or
    // leaves the error state.
    [[nodiscard]] QCoro::Task<> disconnect();
    void clearError();

    // Binds to the account service; the root calls it after creation and after every
    // change of the account service. Once the account service has restored its state, no
    // account means no tunnel.
    void updateAccount(AccountService *accountService);
    // Without an account service (the command line, which holds no token): signed in means an
    // account record is stored; nothing is fetched from the backend.
    void useStoredAccountOnly();

    // Makes a location the selected one and stores the choice; the tunnel is left alone.
    void selectServer(const ServerConfig &server);
    // Makes a location the selected one, stores it, and (re)connects there.
    [[nodiscard]] QCoro::Task<> switchServer(ServerConfig server);
    // Every choice of a location goes through here: the catalogue's location `id` becomes the
    // selected one, and the tunnel follows as `how` says, started without waiting. False for an
    // id the catalogue does not hold (nothing changes then).
    Q_INVOKABLE bool chooseLocation(const QString &id, tavrine::VPNService::LocationChoice how);

    void setKillSwitch(bool value);
    void setAutoConnect(bool value);

    // Stops every timer; the tunnel is left as it is.
    void dispose();

    // For QML: the same operations, started without waiting.
    Q_INVOKABLE void connectTunnel();
    Q_INVOKABLE void disconnectTunnel();
    Q_INVOKABLE void clearErrorMessage() { clearError(); }
    Q_INVOKABLE void changeKillSwitch(bool value) { setKillSwitch(value); }
    Q_INVOKABLE void changeAutoConnect(bool value) { setAutoConnect(value); }

Q_SIGNALS:
    // One signal per concern; each says the properties that name it may read differently now.
    // The tunnel's state and message, whether its controller is reachable, and busy.
    void stateChanged();
    // The running connection's figures (once a second while connected).
    void statsChanged();
    // The catalogue or the selected location.
    void locationsChanged();
    void killSwitchChanged();
    void autoConnectChanged();
    // Whether the block stands or can stand, the Kill Switch row's words, the resolvers in use.
    void protectionChanged();
    // The tunnel was lost without the user asking, and this is what became of it.
    void tunnelLost(tavrine::TunnelLoss outcome);
    // The controller has finished: the tunnel is where the last request wanted it, or failed.
    void settled();

private:
    QVariant selectedServerValue() const;
    void refuse(const QString &message);
    void requestDone();
    void forgetRefusal();

    [[nodiscard]] QCoro::Task<> fetchServersFromBackend();
    [[nodiscard]] QCoro::Task<> autoConnectAfterDelay();
    [[nodiscard]] QCoro::Task<> reconnect();

    VpnTiming m_timing;
    QPointer<TunnelControl> m_tunnel;
    QPointer<AccountService> m_accountService;
    Settings *m_settings;
    ServerCatalogue m_catalogue;
    // A refusal of this side's own (no account): the error state until the next ask, its
    // message until it has been shown.
    bool m_refused = false;
    std::optional<QString> m_refusalMessage;
    bool m_autoConnectTried = false;
    bool m_storedAccountOnly = false;
    // Requests of this side under way (a controller elsewhere says it is busy only later).
    int m_requestsUnderWay = 0;
};

} // namespace tavrine
