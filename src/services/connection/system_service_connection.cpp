/*
 * Picks the controller handle at compile time, a named-pipe client on Windows and a system bus
 * client elsewhere, so callers see only the TunnelControl interface.
 */
#include "services/connection/system_service_connection.h"

#ifdef Q_OS_WIN
#include "service/protocol/pipe_protocol.h"
#include "services/connection/pipe_tunnel_control.h"
#else
#include "services/connection/service_tunnel_control.h"

#include <QDBusConnection>
#endif

namespace tavrine {

TunnelControl *connectToSystemService(QObject *parent)
{
#ifdef Q_OS_WIN
    return new PipeTunnelControl(QString::fromLatin1(pipe_protocol::kServerName), parent);
#else
    return new ServiceTunnelControl(QDBusConnection::systemBus(), parent);
#endif
}

} // namespace tavrine
