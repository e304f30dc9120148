/*
 * Turns the state and selected server of a VPN service into one sentence and signals only when
 * that sentence differs from the last. A new service, its two signals and a language change all
 * lead to update(), which reads the service afresh.
 */
#include "screens/connection_announcement.h"

#include "screens/connection_presentation.h"

namespace tavrine {

ConnectionAnnouncement::ConnectionAnnouncement(QObject *parent)
    : QObject(parent)
{
}

void ConnectionAnnouncement::setVpnService(VPNService *service)
{
    if (service == m_vpn)
        return;
    if (m_vpn)
        disconnect(m_vpn, nullptr, this, nullptr);
    m_vpn = service;
    if (service) {
        connect(service, &VPNService::stateChanged, this, &ConnectionAnnouncement::update);
        connect(service, &VPNService::locationsChanged, this, &ConnectionAnnouncement::update);
    }
    Q_EMIT vpnServiceChanged();
    update();
}

QString ConnectionAnnouncement::sentence(VPNState state, const QString &location)
{
    return connection_presentation::announcement(state, location);
}

void ConnectionAnnouncement::retranslate()
{
    update();
}

void ConnectionAnnouncement::update()
{
    QString text;
    if (m_vpn) {
        const auto &selected = m_vpn->selectedServer();
        text = sentence(m_vpn->state(), selected ? selected->name : QString());
    }
    // A changed location list that leaves the selected name alone ends here, so nothing is spoken
    // twice.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

} // namespace tavrine
