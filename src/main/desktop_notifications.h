#pragma once

// System notifications for what happens without the user's doing: a newer release found by the
// automatic check, and (once the controller reports it) a lost tunnel. A user's own clicks never
// raise one: an update found while the window is in front is offered there, by the window.
//
// Notifications go to a sink (the tray icon's showMessage); without a tray there is no sink and
// the window, which cannot be hidden then, shows everything itself.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tavrine {

class UpdateService;

class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const QString &title, const QString &text)>;
    // True while the user looks at the window.
    using WindowInFront = std::function<bool()>;

    DesktopNotifications(UpdateService *updates, Sink sink, WindowInFront windowInFront, QObject *parent = nullptr);

private:
    void updateFound();

    QPointer<UpdateService> m_updates;
    Sink m_sink;
    WindowInFront m_windowInFront;
    qint64 m_lastAnnouncedBuild = 0;
};

} // namespace tavrine
