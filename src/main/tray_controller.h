#pragma once

// The tray icon and its menu, and what closing the window means while there is one.
//
// The icon's dot and tooltip follow the connection (tray_presentation.h), red while the kill
// switch holds a lost tunnel down (from the controller's report of the loss until the next
// attempt); the menu holds the
// state line, Connect/Disconnect, the location, "Show Tavrine VPN" and "Quit". With a tray,
// closing the window while the tunnel is up or coming up only hides it: the application and
// the tunnel's monitor keep running, and the first time ever a notification says so. Closing
// it with the tunnel down, or choosing Quit, ends the application as before. Without a tray
// (some desktops have none) nothing changes: closing the window quits.
//
// Every notification goes out through showMessage, which also emits messageShown: that is
// where tests (and nothing else) listen.

#include "main/tray_presentation.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QQuickWindow;

namespace tavrine {

class Settings;
class VPNService;

struct TrayOptions
{
    // Whether the desktop shows tray icons. Tests decide it themselves: the offscreen platform
    // has none.
    bool available = QSystemTrayIcon::isSystemTrayAvailable();
    // Ends the application (Quit, or a close with the tunnel down), once the current event is
    // done. Tests count the calls instead: QCoreApplication::quit does nothing outside a running
    // event loop.
    std::function<void()> quit = defaultQuit;

    static void defaultQuit();
};

class TrayController : public QObject
{
    Q_OBJECT

public:
    // The first close into the tray is explained once per user ("trayNoticeShown").
    // Long enough to read two sentences.
    static constexpr int kMessageDurationMs = 6000;

    // `settings` keeps whether the notice was shown.
    TrayController(VPNService *vpn, Settings *settings, QQuickWindow *window, TrayOptions options = {},
                   QObject *parent = nullptr);
    ~TrayController() override;

    // True while a tray icon is shown.
    bool isActive() const { return m_active; }
    QSystemTrayIcon &icon() { return *m_icon; }
    QMenu &menu() { return *m_menu; }
    const TrayPresentation &presentation() const { return m_shown; }

    // Brings the window forward (a second launch, the menu, a click on the icon).
    void showWindow();

    // Shows the menu and the tooltip again in the language now chosen.
    void retranslate();

    // A system notification through the tray icon (freedesktop notifications, Windows toasts).
    void showMessage(const QString &title, const QString &text);

Q_SIGNALS:
    void messageShown(const QString &title, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void tunnelLost(TunnelLoss outcome);
    void toggleConnection();
    void activated(QSystemTrayIcon::ActivationReason reason);
    bool tunnelUp() const;

    QPointer<VPNService> m_vpn;
    Settings *m_settings;
    QPointer<QQuickWindow> m_window;
    std::function<void()> m_quit;
    bool m_active = false;
    bool m_blocked = false;
    VPNState m_lastState = VPNState::disconnected;
    TrayPresentation m_shown;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
    QAction *m_stateLine = nullptr;
    QAction *m_toggle = nullptr;
    QAction *m_locationLine = nullptr;
    QAction *m_show = nullptr;
    QAction *m_quitAction = nullptr;
};

} // namespace tavrine
