#pragma once

// Before the system service, the app ran the tunnel client itself and kept the client's
// identity (the device's registration with its private key) in the user's data folder. The
// first time that user connects through the service, the service takes the identity over, so
// the device is not registered a second time. The user's file is read without following a link
// in its last step and only when it is a regular file that belongs to that user: a user cannot
// hand the service someone else's file (or a device, or a pipe) by placing a link there.

#include <QString>

#include <sys/types.h>

namespace tavrine {

enum class IdentityTakeover {
    nothingThere, // no identity in the user's folder (or no such user)
    takenOver,    // copied into the service's own identity file
    refused,      // something is there, but not a file of that user holding an identity
};

// Where the app kept the identity, below the user's home folder.
QString userIdentityPath(const QString &homeFolder);

// Takes the identity of the user `uid` over into `destination` (written with owner-only
// rights). The caller decides whether the service needs one.
IdentityTakeover takeOverIdentity(uid_t uid, const QString &destination);

} // namespace tavrine
