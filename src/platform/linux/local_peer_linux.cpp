/*
 * Asks the kernel who holds the other end of a local socket, and accepts as the service only root
 * or this process's own effective user.
 */
#include "platform/local_peer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace tavrine::platform {

std::optional<LocalPeer> localPeer(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The length argument is both input and output, so it starts at the structure's size.
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return LocalPeer{QStringLiteral("uid %1, pid %2").arg(credentials.uid).arg(credentials.pid), credentials.uid};
}

bool isServiceServer(qintptr descriptor)
{
    const auto peer = localPeer(descriptor);
    return peer && (*peer->unixUser == 0 || *peer->unixUser == ::geteuid());
}

} // namespace tavrine::platform
