#pragma once

// The application's place on the desktop, around the window that the root shows: the tray
// icon and its menu (tray_controller.h), system notifications (desktop_notifications.h), and the
// door for a second launch and the command line (services/desktop/instance_server.h). None of it is
// needed for the first frame, so `startAfterFirstFrame` starts it once the window has drawn
// one (at once when the window starts hidden in the tray).

#include "main/tray_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QQuickWindow;

namespace tavrine {

class DesktopNotifications;
class InstanceCommands;
class InstanceServer;
class TavrineApp;

struct DesktopSessionOptions
{
    TrayOptions tray;
    // Empty: this user's own name (platform/instance_socket.h), in a folder made private first.
    QString instanceName;
};

class DesktopSession : public QObject
{
    Q_OBJECT

public:
    DesktopSession(TavrineApp &root, QQuickWindow *window, DesktopSessionOptions options = {},
                   QObject *parent = nullptr);
    ~DesktopSession() override;

    // Starts everything now. False when another instance of this user already listens: it has
    // been asked to show its window, and this one should end.
    bool start();
    // Starts everything after the window's next frame, or at once when it is hidden; ends the
    // application when another instance turns out to be running.
    void startAfterFirstFrame();

    bool isStarted() const { return m_tray != nullptr; }
    TrayController *tray() const { return m_tray.get(); }
    InstanceServer *instanceServer() const { return m_server.get(); }
    InstanceCommands *instanceCommands() const { return m_commands.get(); }

Q_SIGNALS:
    void started();

private:
    bool windowInFront() const;

    TavrineApp &m_root;
    QPointer<QQuickWindow> m_window;
    DesktopSessionOptions m_options;
    std::unique_ptr<InstanceCommands> m_commands;
    std::unique_ptr<InstanceServer> m_server;
    std::unique_ptr<TrayController> m_tray;
    std::unique_ptr<DesktopNotifications> m_notifications;
};

} // namespace tavrine
