#pragma once

// Who is at the other end of a connected local socket, as the system knows them (not as they
// say): on Linux the kernel's credentials of the socket.

#include <QString>

#include <optional>

namespace tavrine::platform {

struct LocalPeer
{
    QString name; // for the log
    std::optional<uint> unixUser;
};

// `descriptor` is QLocalSocket::socketDescriptor() of the server's end. Nothing when the
// system cannot say.
std::optional<LocalPeer> localPeer(qintptr descriptor);

} // namespace tavrine::platform
