/*
 * Turns signals of the VPN and update services into titled messages for the sink. A tunnel loss is
 * passed on each time it is reported, while an update first goes through checks against the
 * window's state and the last build announced. Texts are translated as they are sent, so they
 * follow the language in use at that moment.
 */
#include "main/desktop_notifications.h"

#include "services/updates/update_service.h"
#include "services/connection/vpn_service.h"

#include <QCoreApplication>

namespace tavrine {

// Both callables have to be set: they are called without a check, and an empty std::function
// throws.
DesktopNotifications::DesktopNotifications(VPNService *vpn, UpdateService *updates, Sink sink,
                                           WindowInFront windowInFront, QObject *parent)
    : QObject(parent)
    , m_updates(updates)
    , m_sink(std::move(sink))
    , m_windowInFront(std::move(windowInFront))
{
    connect(vpn, &VPNService::tunnelLost, this, &DesktopNotifications::tunnelLost);
    connect(updates, &UpdateService::latestChanged, this, &DesktopNotifications::updateFound);
}

void DesktopNotifications::tunnelLost(TunnelLoss outcome)
{
    // Three of the outcomes share a title, so the text has to say whether traffic is held back or
    // now flows outside the tunnel.
    switch (outcome) {
    case TunnelLoss::restarted:
        m_sink(QCoreApplication::translate("Notifications", "Connection restored"),
               QCoreApplication::translate("Notifications", "The tunnel was lost and the kill switch restarted it."));
        return;
    case TunnelLoss::blocked:
        m_sink(QCoreApplication::translate("Notifications", "Connection lost"),
               QCoreApplication::translate("Notifications", "Connection lost. Kill switch active."));
        return;
    case TunnelLoss::unblocked:
        m_sink(QCoreApplication::translate("Notifications", "Connection lost"),
               QCoreApplication::translate("Notifications",
                                           "The tunnel was lost and could not be restarted, and traffic is not being "
                                           "blocked. Your traffic no longer goes through Tavrine VPN."));
        return;
    case TunnelLoss::down:
        m_sink(QCoreApplication::translate("Notifications", "Connection lost"),
               QCoreApplication::translate("Notifications",
                                           "The tunnel was lost and the kill switch is off, so it was not restarted. "
                                           "Your traffic no longer goes through Tavrine VPN."));
        return;
    }
}

void DesktopNotifications::updateFound()
{
    // The QPointer turns null once the service is destroyed, and latest() can be empty when the
    // signal arrives.
    if (!m_updates || !m_updates->latest())
        return;
    const auto &latest = *m_updates->latest();
    // Each release once per run; one the window is showing is the window's to offer.
    if (latest.build() <= m_lastAnnouncedBuild || m_windowInFront())
        return;
    // Recorded only when a message goes out. After build 46 is announced, 46 is skipped and 47
    // passes; a build held back because the window was in front stays unrecorded, so a later
    // signal can still announce it.
    m_lastAnnouncedBuild = latest.build();
    //: %1 is the release, "Build 46".
    m_sink(QCoreApplication::translate("Notifications", "Update available"),
           QCoreApplication::translate("Notifications", "%1 of Tavrine VPN is ready. Open Settings to update.")
               .arg(latest.label()));
}

} // namespace tavrine
