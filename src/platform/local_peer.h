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

// Whether the server at the other end of a client's connected socket may be the system
// service: on Windows it runs as LocalSystem; on Linux as root, or as this user (a test's).
// Asked before the client writes anything, so that a program that took the service's name
// while it was down learns nothing and, on Windows, can impersonate no one.
bool isServiceServer(qintptr descriptor);

} // namespace tavrine::platform
