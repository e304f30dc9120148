#pragma once

// The composition root: creates the long-lived services once, in registry order, binds
// them to each other, makes them reachable from QML and shows the main window.

#include <QObject>
#include <QQmlApplicationEngine>

#include <memory>

namespace tavrine {

class UsqueService;
class VPNService;

class TavrineApp : public QObject
{
    Q_OBJECT

public:
    explicit TavrineApp(QObject *parent = nullptr);
    ~TavrineApp() override;

    // Loads the main window; false when QML failed to load.
    bool show();

    QQmlApplicationEngine &engine() { return *m_engine; }
    VPNService &vpnService() { return *m_vpnService; }

private:
    UsqueService *m_usque = nullptr;
    VPNService *m_vpnService = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

} // namespace tavrine
