#include "main/tavrine_app.h"

#include "main/qml_services.h"
#include "services/account/account_service.h"
#include "services/api/api_service.h"
#include "services/connection/system_service_connection.h"
#include "services/connection/vpn_service.h"
#include "services/core/settings.h"
#include "services/language/language_service.h"
#include "services/updates/update_service.h"
#include "theme/appearance.h"

#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

namespace tavrine {
namespace {

// Long enough for the first frame's own follow-up work, short enough that no one can reach
// another tab before it is built (and a tab asked for sooner is built at once).
constexpr int kRestAfterFirstFrameMs = 50;

} // namespace

TavrineApp::TavrineApp(QObject *parent, TavrineAppOptions options)
    : QObject(parent)
    , m_settings(new Settings(this))
{
    m_language = new LanguageService(m_settings, QLocale::system(), this);
    m_appearance =
        new Appearance(m_settings, options.systemColourScheme ? options.systemColourScheme() : nullptr, this);
    // Every text of the window is shown again in the new language, without a restart.
    connect(m_language, &LanguageService::languageChanged, this, [this] {
        if (m_engine)
            m_engine->retranslate();
    });
    m_api = new ApiService(m_settings, std::move(options.api), this);
    m_accountService = new AccountService(m_api, m_settings, this); // starts restoring the account
    m_updateService = new UpdateService(options.update, this);
    if (options.tunnelControl)
        m_tunnelControl = options.tunnelControl(m_settings, this);
    else
        m_tunnelControl = connectToSystemService(this);
    m_vpnService = new VPNService(m_tunnelControl, m_settings, this, options.vpn);

    // The controller follows the account service: once now, then on every change.
    m_vpnService->updateAccount(m_accountService);
    connect(m_accountService, &AccountService::changed, m_vpnService,
            [this] { m_vpnService->updateAccount(m_accountService); });

    AccountServiceForeign::instance = m_accountService;
    UpdateServiceForeign::instance = m_updateService;
    VPNServiceForeign::instance = m_vpnService;
    AppearanceForeign::instance = m_appearance;
    LanguageServiceForeign::instance = m_language;
}

TavrineApp::~TavrineApp()
{
    // The window goes before the services it shows.
    m_engine.reset();
    AccountServiceForeign::instance = nullptr;
    UpdateServiceForeign::instance = nullptr;
    VPNServiceForeign::instance = nullptr;
    AppearanceForeign::instance = nullptr;
    LanguageServiceForeign::instance = nullptr;

    // The services go in the reverse order of their dependencies, each after those that use it:
    // destroying one ends the requests and processes it owns, and the work waiting on them
    // resumes right then; it must find its users gone, never a half-destroyed service.
    m_accountService->disconnect(m_vpnService);
    m_vpnService->dispose();
    delete m_vpnService;
    delete m_tunnelControl;
    delete m_updateService;
    delete m_accountService;
    delete m_api;
    delete m_appearance;
    delete m_language;
}

bool TavrineApp::show(bool visible)
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!visible)
        m_engine->setInitialProperties({{QStringLiteral("visible"), false}});
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrine/main/Main.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    // The window builds what its first frame does not show once that frame is on screen and
    // its own work has settled. frameSwapped comes from the render thread when there is one.
    if (auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst())) {
        connect(window, &QQuickWindow::frameSwapped, window, [window] {
            QTimer::singleShot(kRestAfterFirstFrameMs, window, [window] { window->setProperty("firstFrameShown", true); });
        }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    return true;
}

} // namespace tavrine
