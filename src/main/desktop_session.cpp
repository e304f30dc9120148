/*
 * Brings up the desktop side of the application in a fixed order. The command handler and the
 * socket server come first, so that another running instance is noticed before a tray icon
 * appears; the tray follows, then the notifications that speak through it. startAfterFirstFrame
 * only chooses the moment and leaves the work to start.
 */
#include "main/desktop_session.h"

#include "main/command_line.h"
#include "main/desktop_notifications.h"
#include "main/tavrine_app.h"
#include "platform/instance_socket.h"
#include "services/desktop/instance_commands.h"
#include "services/desktop/instance_server.h"
#include "services/language/language_service.h"
#include "services/logging/log_categories.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include <memory>
#include <utility>

namespace tavrine {

DesktopSession::DesktopSession(TavrineApp &root, QQuickWindow *window, DesktopSessionOptions options, QObject *parent)
    : QObject(parent)
    , m_root(root)
    , m_window(window)
    , m_options(std::move(options))
{
}

// Defined here because unique_ptr needs the complete types that the header only declares. Members
// go in reverse order of declaration, which the raw pointers in the lambdas rely on: notifications
// before the tray, the server before the commands.
DesktopSession::~DesktopSession() = default;

bool DesktopSession::start()
{
    // Judged by the tray, which is created late, so a start that handed over to another instance
    // does not count as started.
    if (isStarted())
        return true;
    m_commands = std::make_unique<InstanceCommands>(&m_root.vpnService());
    m_server = std::make_unique<InstanceServer>(
        [commands = m_commands.get()](QJsonObject request) { return commands->handle(std::move(request)); });
    auto name = m_options.instanceName;
    // Only the user's own default name gets its folder prepared; a name from the options is used
    // as given. If the folder is not private the name is cleared, which skips listening while the
    // tray and notifications still start.
    if (name.isEmpty()) {
        name = platform::instanceServerName();
        if (!platform::prepareInstanceServerFolder()) {
            qCWarning(lcApp).noquote() << "The folder for other launches is not private; not listening:" << name;
            name.clear();
        }
    }
    // A failure to listen ends this start only when another instance is the cause; otherwise the
    // session goes on without listening.
    if (!name.isEmpty() && !m_server->listen(name) && m_server->otherInstanceRunning()) {
        // Another launch got there first while this one was starting.
        qCInfo(lcApp) << "Another instance is running; handing over to it";
        command_line::handOverToRunningInstance();
        return false;
    }

    m_tray = std::make_unique<TrayController>(&m_root.vpnService(), &m_root.settings(), m_window,
                                              m_options.tray);
    if (!m_tray->isActive() && m_window && !m_window->isVisible()) {
        // Started for the tray on a desktop without one: the taskbar is the only place left.
        m_window->showMinimized();
    }
    connect(m_commands.get(), &InstanceCommands::showRequested, m_tray.get(), &TrayController::showWindow);
    connect(&m_root.language(), &LanguageService::languageChanged, m_tray.get(), &TrayController::retranslate);
    m_notifications = std::make_unique<DesktopNotifications>(
        &m_root.vpnService(), &m_root.updateService(),
        [tray = m_tray.get()](const QString &title, const QString &text) { tray->showMessage(title, text); },
        [this] { return windowInFront(); });
    Q_EMIT started();
    return true;
}

void DesktopSession::startAfterFirstFrame()
{
    const auto startOrEnd = [this] {
        // start can run here before the event loop does, as with a hidden window, and a quit at
        // that point would be lost. The zero timer fires once the loop is running.
        if (!start())
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    if (!m_window || !m_window->isVisible()) {
        startOrEnd();
        return;
    }
    // frameSwapped comes from the render thread's side; queued, it runs here after the frame.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto done = std::make_shared<bool>(false);
    *connection = connect(
        m_window, &QQuickWindow::frameSwapped, this,
        [connection, done, startOrEnd] {
            // Frames queued behind the first one find it done.
            if (std::exchange(*done, true))
                return;
            QObject::disconnect(*connection);
            startOrEnd();
        },
        Qt::QueuedConnection);
}

// False once the window is gone. Minimised is tested separately, since Qt can still report a
// minimised window as visible.
bool DesktopSession::windowInFront() const
{
    return m_window && m_window->isVisible() && m_window->isActive()
           && !(m_window->windowStates() & Qt::WindowMinimized);
}

} // namespace tavrine
