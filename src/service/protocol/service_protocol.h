#pragma once

// What the system service and its clients (the app, the command line) agree on, beside the
// interface itself (app.tavrine.Service1.xml): where to find it, how the connection's state and
// figures travel, and the polkit actions that guard each call.

#include "models/vpn_models.h"

#include <QDBusArgument>
#include <QMetaType>
#include <QString>

#include <optional>

namespace tavrine::service_protocol {

inline constexpr auto kBusName = "app.tavrine.Service";
inline constexpr auto kObjectPath = "/app/tavrine/Service";
inline constexpr auto kInterface = "app.tavrine.Service1";
inline constexpr quint32 kVersion = 1;
// The error a refused call ends with; its message says what was refused, in words.
inline constexpr auto kNotAuthorizedError = "app.tavrine.Service1.Error.NotAuthorized";
inline constexpr auto kFailedError = "app.tavrine.Service1.Error.Failed";

// The polkit actions (packaging/linux/app.tavrine.service.policy).
inline constexpr auto kActionConnect = "app.tavrine.service.connect";
inline constexpr auto kActionDisconnect = "app.tavrine.service.disconnect";
inline constexpr auto kActionKillSwitch = "app.tavrine.service.kill-switch";
// Disconnect, or the kill switch turned off, while a block stands: lifting it opens the network.
inline constexpr auto kActionLiftBlock = "app.tavrine.service.lift-block";

QString stateText(VPNState state);
std::optional<VPNState> stateFromText(const QString &text);
QString lossText(TunnelLoss loss);
std::optional<TunnelLoss> lossFromText(const QString &text);

} // namespace tavrine::service_protocol

namespace tavrine {

// The Statistics property: bytes through the tunnel, and since when it is up.
struct ServiceStatistics
{
    quint64 sent = 0;
    quint64 received = 0;
    qint64 connectedSinceMsecs = 0; // since the epoch, UTC; 0 while not up
    friend bool operator==(const ServiceStatistics &, const ServiceStatistics &) = default;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ServiceStatistics &statistics);
const QDBusArgument &operator>>(const QDBusArgument &argument, ServiceStatistics &statistics);

// Registers the D-Bus types above; call once before the first call or property.
void registerServiceProtocolTypes();

} // namespace tavrine

Q_DECLARE_METATYPE(tavrine::ServiceStatistics)
