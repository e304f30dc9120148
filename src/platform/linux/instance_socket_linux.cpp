#include "platform/instance_socket.h"
#include "platform/local_peer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace tavrine::platform {

namespace {

QString instanceFolder()
{
    // The runtime folder is this user's alone by definition (XDG base directory rules); /tmp
    // is shared, so the folder made there is checked as closely as any other.
    const auto runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/tavrine");
    return QStringLiteral("/tmp/tavrine-%1").arg(::getuid());
}

// A real folder (not a link to one elsewhere), owned by this user, closed to group and others.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

QString instanceServerName()
{
    return instanceFolder() + QStringLiteral("/instance");
}

bool prepareInstanceServerFolder()
{
    const QByteArray folder = QFile::encodeName(instanceFolder());
    if (::mkdir(folder.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    // An existing folder of ours with looser rights is tightened; anything else is not used.
    struct stat info = {};
    if (::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
        ::chmod(folder.constData(), S_IRWXU);
    return isPrivateFolder(folder);
}

bool isPeerOfCurrentUser(qintptr descriptor, bool /*peerIsServer*/)
{
    const auto peer = localPeer(descriptor);
    return peer && *peer->unixUser == ::geteuid();
}

} // namespace tavrine::platform
