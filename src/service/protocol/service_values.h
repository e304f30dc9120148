#pragma once

// What the system service and its clients agree on whatever carries it (the system bus on
// Linux, service_protocol.h; a local socket elsewhere, pipe_protocol.h): the version, the
// calls' error names, the polkit-style actions that guard each call, and how the connection's
// state and figures are written.

#include "models/vpn_models.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace tavrine::service_protocol {

inline constexpr quint32 kVersion = 1;
// The error a refused call ends with; its message says what was refused, in words.
inline constexpr auto kNotAuthorizedError = "app.tavrine.Service1.Error.NotAuthorized";
inline constexpr auto kFailedError = "app.tavrine.Service1.Error.Failed";

// The actions that guard the calls (on Linux polkit's: packaging/linux/app.tavrine.service.policy).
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

} // namespace tavrine

Q_DECLARE_METATYPE(tavrine::ServiceStatistics)
