#include "main/desktop_notifications.h"

#include "services/update_service.h"

namespace tavrine {

DesktopNotifications::DesktopNotifications(UpdateService *updates, Sink sink, WindowInFront windowInFront,
                                           QObject *parent)
    : QObject(parent)
    , m_updates(updates)
    , m_sink(std::move(sink))
    , m_windowInFront(std::move(windowInFront))
{
    connect(updates, &UpdateService::latestChanged, this, &DesktopNotifications::updateFound);
}

void DesktopNotifications::updateFound()
{
    if (!m_updates || !m_updates->latest())
        return;
    const auto &latest = *m_updates->latest();
    // Each release once per run; one the window is showing is the window's to offer.
    if (latest.build() <= m_lastAnnouncedBuild || m_windowInFront())
        return;
    m_lastAnnouncedBuild = latest.build();
    m_sink(QStringLiteral("Update available"),
           QStringLiteral("%1 of Tavrine VPN is ready. Open Settings to update.").arg(latest.label()));
}

} // namespace tavrine
