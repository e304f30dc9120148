#pragma once

// Who is at the other end of a connected local socket, as the system knows them (not as they
// say): on Linux the kernel's credentials of the socket; on Windows the client's token, read
// while impersonating it (platform/windows/service_pipe.h), once it has written.

#include <QString>

#include <optional>

namespace tavrine::platform {

struct LocalPeer
{
    QString name; // for the log
    std::optional<uint> unixUser;
    // What the token says of the caller's logon (Windows).
    bool interactive = false;   // logged on at this machine
    bool administrator = false; // an elevated administrator, or the system itself
};

// `descriptor` is QLocalSocket::socketDescriptor() of the server's end. Nothing when the
// system cannot say.
std::optional<LocalPeer> localPeer(qintptr descriptor);

} // namespace tavrine::platform
