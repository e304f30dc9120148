#pragma once

// The composition root: creates the long-lived services once — the settings first, handed to
// every service that keeps something, then in registry order (account, then update, then
// connection controller) — binds the controller to the account service,
// makes them reachable from QML and shows the main window. The user's language and light or
// dark come first, so the window's first frame is already in them.

#include "platform/system_colour_scheme.h"
#include "services/api/api_service.h"
#include "services/connection/vpn_service.h"
#include "services/updates/update_service.h"

#include <QObject>
#include <QQmlApplicationEngine>

#include <functional>
#include <memory>

namespace tavrine {

class AccountService;
class ApiService;
class Appearance;
class LanguageService;
class Settings;
class TunnelControl;
class UpdateService;
class VPNService;

// What the services are built with. The defaults are the product's; tests aim the backend
// client at a local server, keep the token in memory and shorten the waits.
struct TavrineAppOptions
{
    // Where the tunnel's controller runs, made with the root as parent. Empty: the product's —
    // the privileged system service over the system bus on Linux, this process on Windows
    // (where the app holds the rights for now). Tests put the controller in their own process.
    std::function<TunnelControl *(Settings *settings, QObject *parent)> tunnelControl;
    ApiServiceOptions api;
    UpdateServiceOptions update;
    VpnTiming vpn;
    // The desktop's light or dark preference; the product reads the system's, a test hands in
    // its own (or none, and the app stays light unless told otherwise).
    std::function<std::unique_ptr<platform::SystemColourSchemeReader>()> systemColourScheme =
        &platform::systemColourSchemeReader;
};

class TavrineApp : public QObject
{
    Q_OBJECT

public:
    explicit TavrineApp(QObject *parent = nullptr, TavrineAppOptions options = {});
    ~TavrineApp() override;

    // Loads the main window, shown or (started into the tray) hidden; false when QML failed to load.
    bool show(bool visible = true);

    QQmlApplicationEngine &engine() { return *m_engine; }
    Settings &settings() { return *m_settings; }
    AccountService &accountService() { return *m_accountService; }
    UpdateService &updateService() { return *m_updateService; }
    VPNService &vpnService() { return *m_vpnService; }
    TunnelControl &tunnelControl() { return *m_tunnelControl; }
    Appearance &appearance() { return *m_appearance; }
    LanguageService &language() { return *m_language; }

private:
    Settings *m_settings = nullptr;
    ApiService *m_api = nullptr;
    AccountService *m_accountService = nullptr;
    UpdateService *m_updateService = nullptr;
    TunnelControl *m_tunnelControl = nullptr;
    VPNService *m_vpnService = nullptr;
    Appearance *m_appearance = nullptr;
    LanguageService *m_language = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

} // namespace tavrine
