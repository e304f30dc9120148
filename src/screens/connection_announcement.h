#pragma once

// The sentence a screen reader speaks when the connection changes: "Connected to US East",
// "Connecting to US East", "Disconnecting", "Disconnected". It changes only with the state (and
// the location it names), not with the counters, so each change is spoken once. The window
// hands it to a LiveAnnouncer.

#include "services/connection/vpn_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrine {

class ConnectionAnnouncement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavrine::VPNService *vpnService READ vpnService WRITE setVpnService NOTIFY vpnServiceChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit ConnectionAnnouncement(QObject *parent = nullptr);

    VPNService *vpnService() const { return m_vpn; }
    void setVpnService(VPNService *service);

    QString text() const { return m_text; }

    // The sentence for a state at a location (empty: none selected), in the language shown.
    static QString sentence(VPNState state, const QString &location);

    // Says the sentence again in the language now chosen (the state has not changed).
    Q_INVOKABLE void retranslate();

Q_SIGNALS:
    void vpnServiceChanged();
    void textChanged();

private:
    void update();

    QPointer<VPNService> m_vpn;
    QString m_text;
};

} // namespace tavrine
