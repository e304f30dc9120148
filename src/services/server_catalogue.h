#pragma once

// The built-in list of exit locations, used until the backend's catalogue arrives.

#include "models/vpn_models.h"

#include <QList>

namespace tavrine {

// Every location the system makes uses this peer port and resolver.
inline constexpr int kWarpPort = 2408;
inline const QString kWarpDns = QStringLiteral("1.1.1.1");
// A backend location without its own address gets this one.
inline const QString kFallbackPeerAddress = QStringLiteral("162.159.193.1/32");

struct ServerData;

QList<ServerConfig> builtInServers();

// A backend location as a selectable one: the backend's own fields, the common WARP peer.
ServerConfig serverConfigFrom(const ServerData &data);

} // namespace tavrine
