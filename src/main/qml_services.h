#pragma once

// QML sees the services the root created as singletons of the module "Tavrine". The root
// sets each instance before the first QML file loads; QML never owns them.

#include "services/account/account_service.h"
#include "services/connection/vpn_service.h"
#include "services/language/language_service.h"
#include "services/updates/update_service.h"
#include "theme/appearance.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

template <typename Service>
struct ServiceSingleton
{
    inline static Service *instance = nullptr;

    static Service *create(QQmlEngine *, QJSEngine *)
    {
        Q_ASSERT_X(instance, "ServiceSingleton", "service used before the root created it");
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }
};

struct AccountServiceForeign : ServiceSingleton<AccountService>
{
    Q_GADGET
    QML_FOREIGN(tavrine::AccountService)
    QML_NAMED_ELEMENT(AccountService)
    QML_SINGLETON
};

struct UpdateServiceForeign : ServiceSingleton<UpdateService>
{
    Q_GADGET
    QML_FOREIGN(tavrine::UpdateService)
    QML_NAMED_ELEMENT(UpdateService)
    QML_SINGLETON
};

struct VPNServiceForeign : ServiceSingleton<VPNService>
{
    Q_GADGET
    QML_FOREIGN(tavrine::VPNService)
    QML_NAMED_ELEMENT(VPNService)
    QML_SINGLETON
};

// The location catalogue, as VPNService.locations hands it to the views; QML makes none.
struct ServerCatalogueForeign
{
    Q_GADGET
    QML_FOREIGN(tavrine::ServerCatalogue)
    QML_NAMED_ELEMENT(ServerCatalogue)
    QML_UNCREATABLE("VPNService.locations is the one catalogue")
};

struct LanguageServiceForeign : ServiceSingleton<LanguageService>
{
    Q_GADGET
    QML_FOREIGN(tavrine::LanguageService)
    QML_NAMED_ELEMENT(LanguageService)
    QML_SINGLETON
};

// Light or dark, and the colours of the current table (Theme.qml reads them). A QML scene shown
// without the root (the theme's tests) gets a fixed light one of its own.
struct AppearanceForeign
{
    Q_GADGET
    QML_FOREIGN(tavrine::Appearance)
    QML_NAMED_ELEMENT(Appearance)
    QML_SINGLETON

public:
    inline static Appearance *instance = nullptr;

    static Appearance *create(QQmlEngine *, QJSEngine *)
    {
        if (!instance)
            return new Appearance(); // owned by the engine
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }
};

// The connection's counters as QML reads them (VPNService.stats), so the QML tools know the type.
struct ConnectionStatsForeign
{
    Q_GADGET
    QML_FOREIGN(tavrine::ConnectionStats)
    QML_ANONYMOUS
};

// The states as QML enumeration values: VPNState.connected and so on.
namespace VPNStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(tavrine)
QML_NAMED_ELEMENT(VPNState)
} // namespace VPNStateForeign

} // namespace tavrine
