#pragma once

// Where this user's running instance listens for a second launch and for the command line,
// and who may talk to it. Only the same user: a peer of another user is refused at both ends.
//
//   Linux:   a socket file "instance" in "$XDG_RUNTIME_DIR/tavrine" (or "/tmp/tavrine-<uid>"
//            without a runtime folder); the folder belongs to this user and only they may
//            enter it. Peers are told apart by the kernel's credentials of the socket.
//   Windows: a named pipe whose name carries the user's name and which only this user may
//            open; peers are told apart by the user of the process at the other end.

#include <QString>

namespace tavrine::platform {

// The name to hand to QLocalServer::listen and QLocalSocket::connectToServer.
QString instanceServerName();

// Makes sure the folder of instanceServerName() exists, belongs to this user and is closed to
// everyone else. False when it cannot be made so (then nothing may listen or connect there).
bool prepareInstanceServerFolder();

// True when the process at the other end of a connected local socket runs as this user.
// `descriptor` is QLocalSocket::socketDescriptor(); `peerIsServer` says which end that is.
bool isPeerOfCurrentUser(qintptr descriptor, bool peerIsServer);

} // namespace tavrine::platform
