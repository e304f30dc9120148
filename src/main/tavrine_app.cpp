#include "main/tavrine_app.h"

#include "main/qml_services.h"
#include "services/usque_service.h"
#include "services/vpn_service.h"

#include <QUrl>

namespace tavrine {

TavrineApp::TavrineApp(QObject *parent)
    : QObject(parent)
{
    m_usque = new UsqueService(this);
    m_vpnService = new VPNService(m_usque, this);
    VPNServiceForeign::instance = m_vpnService;
}

TavrineApp::~TavrineApp()
{
    // The window goes before the services it shows.
    m_engine.reset();
    VPNServiceForeign::instance = nullptr;
}

bool TavrineApp::show()
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrine/main/Main.qml")));
    return !m_engine->rootObjects().isEmpty();
}

} // namespace tavrine
