/*
 * Copies a user's identity file into the service's own, using one open descriptor from the checks
 * to the last read. takeOverIdentity() looks up the home folder, opens the file below it, checks
 * its type, owner and size, reads it within a limit, and writes the destination only once the
 * contents hold a private key. A return before the final commit leaves the destination as it was.
 */
#include "service/identity_takeover.h"

#include "services/logging/log_categories.h"
#include "services/tunnel/tunnel_identity.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavrine {

namespace {

// An identity file is a small JSON document; anything far larger is not one.
constexpr off_t kLargestIdentityFile = 64 * 1024;

// Empty when the lookup fails, when no such user exists (success with a null `found`), or when the
// entry does not fit the 16 KiB buffer.
std::optional<QString> homeFolderOf(uid_t uid)
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16 * 1024);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return QFile::decodeName(found->pw_dir);
}

// Closes the descriptor on whichever return ends the scope. Copying is deleted because two owners
// would close the same number twice.
class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

QString userIdentityPath(const QString &homeFolder)
{
    // The app's data folder when XDG_DATA_HOME is not set, which the service cannot know.
    return QDir(homeFolder).filePath(QStringLiteral(".local/share/Tavrine/usque.json"));
}

IdentityTakeover takeOverIdentity(uid_t uid, const QString &destination)
{
    const auto home = homeFolderOf(uid);
    if (!home)
        return IdentityTakeover::nothingThere;
    const auto source = QFile::encodeName(userIdentityPath(*home));
    // O_NONBLOCK: a pipe placed there must not hold the service up.
    FileDescriptor file(::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // A missing file or folder is the ordinary case. A link in the last step fails with ELOOP
    // instead, and so counts as refused.
    if (file.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? IdentityTakeover::nothingThere : IdentityTakeover::refused;
    struct stat status{};
    // Asked of the open descriptor rather than the path, so the file checked is the file read,
    // even if the path is replaced meanwhile.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != uid
        || status.st_size > kLargestIdentityFile) {
        qCWarning(lcService) << "not taking over the tunnel identity in the data folder of uid" << uid
                             << "- it is not a file of that user";
        return IdentityTakeover::refused;
    }
    QByteArray contents;
    std::array<char, 4096> chunk{};
    for (;;) {
        const auto got = ::read(file.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return IdentityTakeover::refused;
        if (got == 0)
            break;
        contents.append(chunk.data(), got);
        // The file can grow after fstat, so the limit is applied again: 65536 bytes pass, 65537 do
        // not.
        if (contents.size() > kLargestIdentityFile)
            return IdentityTakeover::refused;
    }
    if (!holdsPrivateKey(contents))
        return IdentityTakeover::refused;

    QSaveFile copy(destination);
    // The rights are narrowed before the key is written. commit() then renames the finished
    // temporary file over the destination, so a failed write leaves an earlier file there intact.
    if (!copy.open(QIODevice::WriteOnly) || !copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || copy.write(contents) != contents.size() || !copy.commit()) {
        qCWarning(lcService) << "could not keep the tunnel identity taken over from uid" << uid;
        return IdentityTakeover::refused;
    }
    qCInfo(lcService) << "took over the tunnel identity that uid" << uid << "registered before the service";
    return IdentityTakeover::takenOver;
}

} // namespace tavrine
