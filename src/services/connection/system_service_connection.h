#pragma once

// The app's way to the system service, which holds the tunnel: the system bus on Linux, the
// service's named pipe on Windows. What comes back mirrors the service's controller and says
// whether the service is reachable.

#include "services/connection/tunnel_control.h"

namespace tavrine {

TunnelControl *connectToSystemService(QObject *parent);

} // namespace tavrine
