#include "services/tunnel/connection_messages.h"

namespace tavrine::connection_messages {

QString clientMissing()
{
    return QStringLiteral("usque.exe not found next to tavrine.exe \u2014 reinstall from the release zip");
}

QString connectionLost()
{
    return QStringLiteral("Connection lost. Kill switch active.");
}

QString notRouted(const QString &why)
{
    return QStringLiteral("Traffic could not be routed through the tunnel: %1").arg(why);
}

QString notBlocking(const QString &why)
{
    return QStringLiteral("Traffic is not being blocked: %1").arg(why);
}

QString blockNotLifted(const QString &why)
{
    return QStringLiteral("Traffic is still blocked: %1").arg(why);
}

QString dnsNotInTunnel(const QString &why)
{
    return QStringLiteral("Names are not resolved through the tunnel: %1").arg(why);
}

QString blockRestored()
{
    return QStringLiteral("Another program removed the kill switch's block; it has been put back.");
}

} // namespace tavrine::connection_messages
