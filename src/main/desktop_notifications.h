#pragma once

// System notifications for what happens without the user's doing: a lost tunnel (restarted by
// the kill switch, held down by it, or left down with the kill switch off) and a newer release
// found by the automatic check. A user's own clicks never raise one: the controller reports
// only the monitor's losses, never a disconnect the user asked for, and an update found while
// the window is in front is offered there, by the window. A loss is told even then, since it
// changes where the user's traffic goes.
//
// Notifications go to a sink (the tray icon's showMessage); without a tray there is no sink and
// the window, which cannot be hidden then, shows everything itself.

#include "models/vpn_models.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tavrine {

class UpdateService;
class VPNService;

class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const QString &title, const QString &text)>;
    // True while the user looks at the window.
    using WindowInFront = std::function<bool()>;

    DesktopNotifications(VPNService *vpn, UpdateService *updates, Sink sink, WindowInFront windowInFront,
                         QObject *parent = nullptr);

private:
    void tunnelLost(TunnelLoss outcome);
    void updateFound();

    QPointer<UpdateService> m_updates;
    Sink m_sink;
    WindowInFront m_windowInFront;
    qint64 m_lastAnnouncedBuild = 0;
};

} // namespace tavrine
