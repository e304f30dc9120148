#pragma once

// Every text the connection controller gives its users, in one place: the window and the
// command line show them as they come, wherever the controller runs.

#include <QString>

namespace tavrine::connection_messages {

QString clientMissing();
QString connectionLost();
QString notRouted(const QString &why);
QString notBlocking(const QString &why);
QString blockNotLifted(const QString &why);
QString dnsNotInTunnel(const QString &why);
QString blockRestored();

} // namespace tavrine::connection_messages
