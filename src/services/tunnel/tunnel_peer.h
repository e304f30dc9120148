#pragma once

// The addresses the tunnel client connects to. The client writes them into its own
// configuration file when it registers ("endpoint_v4", "endpoint_v6", and for its HTTP/2
// fallback "endpoint_h2_v4", "endpoint_h2_v6"); routing and the firewall need them to keep
// the client's own traffic out of the tunnel it carries. As with the identity
// (tunnel_identity.h), the members sit inside "account" when that member is present and not
// null, else at the top level.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace tavrine {

// Every distinct peer address in the file's JSON, IPv4 ones first, in the order above. Values
// that are not addresses are left out; anything that is not such a file gives no addresses.
// Never throws. A value may carry a port ("162.159.198.1:443", "[2606:4700:103::]:443"): only
// the address counts.
QList<QHostAddress> tunnelPeerAddresses(const QByteArray &fileContents);

// The same, read from the file at `configPath`; a missing or unreadable file gives none.
QList<QHostAddress> tunnelPeerAddressesInFile(const QString &configPath);

// One endpoint value as an address; a null address when it is none.
QHostAddress parseEndpointAddress(const QString &text);

} // namespace tavrine
