#include "screens/connection_announcement.h"

#include <QCoreApplication>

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
    if (service)
        connect(service, &VPNService::changed, this, &ConnectionAnnouncement::update);
    Q_EMIT vpnServiceChanged();
    update();
}

QString ConnectionAnnouncement::sentence(VPNState state, const QString &location)
{
    switch (state) {
    case VPNState::connected:
        return location.isEmpty() ? QCoreApplication::translate("ConnectionAnnouncement", "Connected")
                                  : QCoreApplication::translate("ConnectionAnnouncement", "Connected to %1").arg(location);
    case VPNState::connecting:
        return location.isEmpty()
                   ? QCoreApplication::translate("ConnectionAnnouncement", "Connecting")
                   : QCoreApplication::translate("ConnectionAnnouncement", "Connecting to %1").arg(location);
    case VPNState::disconnecting:
        return QCoreApplication::translate("ConnectionAnnouncement", "Disconnecting");
    case VPNState::disconnected:
    case VPNState::error:
        break;
    }
    return QCoreApplication::translate("ConnectionAnnouncement", "Disconnected");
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
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

} // namespace tavrine
