#include "main/tray_controller.h"

#include "services/logging/log_categories.h"
#include "services/core/settings.h"
#include "services/connection/vpn_service.h"
#include "widgets/app_mark_icon.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QQuickWindow>
#include <QTimer>

namespace tavrine {

namespace {

// Panels ask for 16 to 24 pixels, at twice that on dense screens.
constexpr int kIconSides[] = {16, 22, 24, 32, 44, 48, 64};

QIcon stateIcon(const QColor &dot)
{
    QIcon icon;
    for (const int side : kIconSides)
        icon.addPixmap(QPixmap::fromImage(app_mark_icon::paint(side, dot)));
    return icon;
}

} // namespace

TrayController::TrayController(VPNService *vpn, Settings *settings, QQuickWindow *window, TrayOptions options,
                               QObject *parent)
    : QObject(parent)
    , m_vpn(vpn)
    , m_settings(settings)
    , m_window(window)
    , m_quit(std::move(options.quit))
    , m_active(options.available)
    , m_menu(std::make_unique<QMenu>())
    , m_icon(new QSystemTrayIcon(this))
{
    const auto addLine = [this](const char *name, const QString &text) {
        auto *action = m_menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // Inactive lines that only tell.
    m_stateLine = addLine("trayStateLine", QString());
    m_stateLine->setEnabled(false);
    m_toggle = addLine("trayToggle", QString());
    m_locationLine = addLine("trayLocationLine", QString());
    m_locationLine->setEnabled(false);
    m_menu->addSeparator();
    m_show = addLine("trayShow", QString());
    m_quitAction = addLine("trayQuit", QString());
    connect(m_toggle, &QAction::triggered, this, &TrayController::toggleConnection);
    connect(m_show, &QAction::triggered, this, &TrayController::showWindow);
    connect(m_quitAction, &QAction::triggered, this, [this] { m_quit(); });
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayController::activated);

    connect(vpn, &VPNService::stateChanged, this, &TrayController::refresh);
    connect(vpn, &VPNService::locationsChanged, this, &TrayController::refresh);
    connect(vpn, &VPNService::tunnelLost, this, &TrayController::tunnelLost);
    retranslate();

    if (m_window)
        m_window->installEventFilter(this);
    if (m_active) {
        m_icon->show();
        // The window may be hidden in the tray; the application ends through Quit or a close
        // with the tunnel down, never because its last window went out of sight.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        qCInfo(lcApp) << "Tray icon shown";
    } else {
        qCInfo(lcApp) << "No system tray: closing the window quits";
    }
}

TrayController::~TrayController()
{
    if (m_window)
        m_window->removeEventFilter(this);
    // The icon goes before the menu it shows.
    delete m_icon;
}

void TrayOptions::defaultQuit()
{
    // After the menu or the close event is done with, not from inside it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TrayController::tunnelLost(TunnelLoss outcome)
{
    m_blocked = outcome == TunnelLoss::blocked;
    refresh();
}

void TrayController::retranslate()
{
    m_show->setText(QCoreApplication::translate("Tray", "Show Tavrine VPN"));
    m_quitAction->setText(QCoreApplication::translate("Tray", "Quit"));
    refresh();
}

void TrayController::refresh()
{
    if (!m_vpn)
        return;
    // Blocked lasts while the tunnel stays down; a new attempt ends it.
    if (m_vpn->state() != m_lastState) {
        m_lastState = m_vpn->state();
        if (m_lastState != VPNState::disconnected && m_lastState != VPNState::error)
            m_blocked = false;
    }
    const auto &selected = m_vpn->selectedServer();
    const auto shown = presentTray({m_vpn->state(), m_blocked, selected ? selected->name : QString()});
    if (shown.dotColour != m_shown.dotColour)
        m_icon->setIcon(stateIcon(shown.dotColour));
    m_shown = shown;
    m_icon->setToolTip(shown.toolTip);
    m_stateLine->setText(shown.stateLine);
    m_toggle->setText(shown.toggleText);
    m_toggle->setEnabled(shown.toggleEnabled);
    m_locationLine->setText(shown.locationLine);
}

void TrayController::toggleConnection()
{
    if (!m_vpn)
        return;
    if (!m_shown.toggleConnects) {
        m_vpn->disconnectTunnel();
        return;
    }
    // Signing in happens in the window: the Connect button there opens the sign-in sheet.
    if (!m_vpn->isSignedIn()) {
        showWindow();
        return;
    }
    m_vpn->connectTunnel();
}

void TrayController::activated(QSystemTrayIcon::ActivationReason reason)
{
    // A plain click shows the window; the menu has its own button.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        showWindow();
}

void TrayController::showWindow()
{
    if (!m_window)
        return;
    m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void TrayController::showMessage(const QString &title, const QString &text)
{
    qCInfo(lcApp).noquote() << "Notification:" << title << "-" << text;
    Q_EMIT messageShown(title, text);
    if (m_active)
        m_icon->showMessage(title, text, m_icon->icon(), kMessageDurationMs);
}

bool TrayController::tunnelUp() const
{
    return m_vpn && (m_vpn->state() == VPNState::connected || m_vpn->state() == VPNState::connecting);
}

bool TrayController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close || !m_active)
        return QObject::eventFilter(watched, event);
    if (!tunnelUp()) {
        // Closing with the tunnel down ends the application, as it does without a tray.
        m_quit();
        return QObject::eventFilter(watched, event);
    }
    event->ignore();
    m_window->hide();
    // A stored value we did not write reads as not shown: explain again, and write ours.
    if (!m_settings->trayNoticeShown()) {
        m_settings->setTrayNoticeShown(true);
        showMessage(QCoreApplication::translate("Tray", "Tavrine VPN is still running"),
                    QCoreApplication::translate("Tray", "The tunnel stays up while the window is closed. Choose Quit "
                                                        "in the tray menu to end Tavrine VPN."));
    }
    return true;
}

} // namespace tavrine
