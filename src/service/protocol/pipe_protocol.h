#pragma once

// The system service over a local socket (a named pipe on Windows), for where there is no
// system bus: the same calls, properties and signals as app.tavrine.Service1, one line of
// compact JSON each.
//
//   client  {"id": n, "call": "Connect" | "Switch", "location": "<id>"}
//           {"id": n, "call": "SetKillSwitch", "enabled": bool}
//           {"id": n, "call": "Disconnect" | "ClearError" | "ClientLog"}
//   service {"version": 1, "properties": {every property}}        first, once the caller is known
//           {"properties": {the properties that changed}}
//           {"signal": "TunnelLost", "outcome": "<loss>"}  |  {"signal": "Settled"}
//           {"id": n}  |  {"id": n, "log": "<text>"}              (ClientLog)
//           {"id": n, "error": "<error name>", "message": "<words>"}
//
// Statistics travels as {"sent": n, "received": n, "connectedSince": msecs}, DnsServers as an
// array of strings. A line longer than the limit, or one that is not a JSON object, ends the
// connection.

#include "service/protocol/service_values.h"

#include <QByteArray>
#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace tavrine::pipe_protocol {

// The server name for QLocalServer and QLocalSocket on Windows: \\.\pipe\app.tavrine.Service.
inline constexpr auto kServerName = "app.tavrine.Service";

// A client's line holds a call and a location id.
inline constexpr qsizetype kMaxCallBytes = 16 * 1024;
// The service's lines hold the tunnel client's log at most (its tail, a few hundred lines).
inline constexpr qsizetype kMaxAnswerBytes = 4 * 1024 * 1024;

inline constexpr QLatin1String kConnect{"Connect"};
inline constexpr QLatin1String kSwitch{"Switch"};
inline constexpr QLatin1String kDisconnect{"Disconnect"};
inline constexpr QLatin1String kSetKillSwitch{"SetKillSwitch"};
inline constexpr QLatin1String kClearError{"ClearError"};
inline constexpr QLatin1String kClientLog{"ClientLog"};
inline constexpr QLatin1String kTunnelLost{"TunnelLost"};
inline constexpr QLatin1String kSettled{"Settled"};

// One line: the object as compact JSON and a newline.
QByteArray line(const QJsonObject &message);
// The object a line holds (without its newline); nothing when it holds none.
std::optional<QJsonObject> message(const QByteArray &line);

// Properties as the service keeps them (Statistics a ServiceStatistics) and as they travel.
QJsonObject propertiesToJson(const QVariantMap &properties);
QVariantMap propertiesFromJson(const QJsonObject &properties);

} // namespace tavrine::pipe_protocol
