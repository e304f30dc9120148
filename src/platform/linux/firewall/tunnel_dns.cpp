/*
 * Points name resolution at the tunnel's resolvers and undoes it, either through resolvectl on the
 * link or by rewriting the resolver file; choosing between the two is left to the caller. What the
 * file path has taken over is recorded on disk, as a saved original or a marker beside the file,
 * so a later process can restore it too. That record is made before the file is touched.
 * Operations that change something return an empty text on success, and the errno left by a failed
 * replacement decides whether the file is rewritten in place.
 */
#include "tunnel_dns.h"

#include "block_rules.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace tavrine::firewall {

namespace {

constexpr const char *kResolvedSocket = "/run/systemd/resolve/io.systemd.Resolve";
constexpr const char *kResolvectl = "/usr/bin/resolvectl";

std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

// Runs resolvectl with fixed arguments (no shell) and waits for it.
std::string runResolvectl(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    std::string program = kResolvectl;
    argv.push_back(program.data());
    // argv needs writable char pointers, so the arguments are copied. The pointers are taken only
    // once the vector is complete, and it must outlive the spawn call.
    std::vector<std::string> copies = arguments;
    for (auto &argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (const int error = ::posix_spawn(&child, kResolvectl, nullptr, nullptr, argv.data(), environ); error != 0) {
        // posix_spawn returns its error number and does not promise to set errno, which
        // systemError reads.
        errno = error;
        return systemError("cannot run resolvectl");
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        // A signal can interrupt the wait; giving up then would leave the child unreaped and its
        // result unknown.
        if (errno != EINTR)
            return systemError("resolvectl");
    }
    // A child ended by a signal has no exit status, so it is counted as failed before the status
    // is looked at.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "resolvectl " + (arguments.empty() ? std::string() : arguments.front()) + " failed";
    return {};
}

std::string ourResolverText(bool ipv6)
{
    auto text = std::string(kOurResolverMarker) + "; the previous file comes back on disconnect.\n";
    for (const auto &resolver : tunnelResolvers(ipv6))
        text += "nameserver " + resolver + "\n";
    return text;
}

// Writes `text` to `path` through a new file moved into place, so a reader never sees half.
std::string writeReplacing(const std::string &path, const std::string &text)
{
    // The new file lies in the same folder because rename cannot cross file systems.
    const auto temporary = path + ".tavrine-new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemError("cannot write " + temporary);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::fchmod(fd, 0644);
    // Synced before the rename, so that after a crash the name does not point at a file whose
    // bytes never reached the disk.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const auto error = systemError("cannot replace " + path);
        // Saved because the unlink below may change errno.
        const int reason = errno; // the caller tells a mount point (EBUSY) by it
        ::unlink(temporary.c_str());
        errno = reason;
        return error;
    }
    return {};
}

// Rewrites the file itself (same inode, mode and owner), for a file that cannot be replaced.
std::string writeInPlace(const std::string &path, const std::string &text)
{
    // Without O_CREAT the file must already exist. O_TRUNC empties it before the new text arrives,
    // so a reader can briefly see it empty, which is why writeReplacing is tried first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return systemError("cannot write " + path);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written ? std::string() : systemError("cannot write " + path);
}

std::string readAll(const std::string &path, std::string &text)
{
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return systemError("cannot read " + path);
    char buffer[4096];
    std::size_t got = 0;
    // Appends to whatever `text` already holds, so callers pass an empty string.
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, got);
    std::fclose(in);
    return {};
}

// Keeps a copy of `from`'s bytes and mode under `to`.
std::string copyBytes(const std::string &from, const std::string &to)
{
    std::string text;
    if (auto problem = readAll(from, text); !problem.empty())
        return problem;
    struct stat info{};
    ::stat(from.c_str(), &info);
    // O_EXCL refuses to overwrite a copy that is already kept. The mask strips the file type bits
    // from st_mode and leaves the permission bits that open takes.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (fd < 0)
        return systemError("cannot keep a copy of " + from);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return written && synced ? std::string() : systemError("cannot keep a copy of " + from);
}

bool exists(const std::string &path)
{
    struct stat info{};
    // lstat does not follow links, so a symbolic link whose target is missing still counts as
    // existing and is kept like any other original.
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

bool resolvedRuns()
{
    return exists(kResolvedSocket) && ::access(kResolvectl, X_OK) == 0;
}

bool interfaceHasGlobalIpv6(const std::string &interfaceName)
{
    // "<address> <index> <prefix length> <scope> <flags> <name>"; scope 00 is global.
    std::ifstream addresses("/proc/net/if_inet6");
    std::string address, index, prefix, scope, flags, name;
    // Extraction fails at the end of the input or when the file could not be opened, so a system
    // without IPv6 gives false.
    while (addresses >> address >> index >> prefix >> scope >> flags >> name) {
        if (name == interfaceName && scope == "00")
            return true;
    }
    return false;
}

std::vector<std::string> tunnelResolvers(bool ipv6)
{
    std::vector<std::string> resolvers{kTunnelResolverV4};
    if (ipv6)
        resolvers.emplace_back(kTunnelResolverV6);
    return resolvers;
}

std::vector<std::string> resolverFileServers(const ResolverFile &file)
{
    std::vector<std::string> servers;
    std::ifstream in(file.path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword, server;
        if (words >> keyword >> server && keyword == "nameserver")
            servers.push_back(server);
    }
    return servers;
}

std::string setTunnelLinkDns(const std::string &tunnelInterface, bool ipv6)
{
    if (auto problem = checkInterfaceName(tunnelInterface); !problem.empty())
        return problem;
    std::vector<std::string> dns{"dns", tunnelInterface};
    for (const auto &resolver : tunnelResolvers(ipv6))
        dns.push_back(resolver);
    // One resolvectl run per setting, resolvers first. The first failure ends the sequence, and
    // settings already made stay on the link until revertTunnelLinkDns.
    for (const auto &arguments : std::vector<std::vector<std::string>>{
             dns,
             {"domain", tunnelInterface, "~."},
             {"default-route", tunnelInterface, "yes"}}) {
        if (auto problem = runResolvectl(arguments); !problem.empty())
            return problem;
    }
    return {};
}

std::string revertTunnelLinkDns(const std::string &tunnelInterface)
{
    if (auto problem = checkInterfaceName(tunnelInterface); !problem.empty())
        return problem;
    return runResolvectl({"revert", tunnelInterface});
}

bool resolverFileIsTakenOver(const ResolverFile &file)
{
    // Either record is enough: the saved original, or the marker that says there was none.
    return exists(file.savedPath()) || exists(file.missingMarkerPath());
}

std::string takeOverResolverFile(const ResolverFile &file, bool ipv6)
{
    // Skipped on a repeated call, since saving again would put our own text in the place of the
    // original.
    if (!resolverFileIsTakenOver(file)) {
        if (!exists(file.path)) {
            // The empty marker tells restoreResolverFile to delete the file instead of putting one
            // back.
            const int fd = ::open(file.missingMarkerPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                return systemError("cannot note the missing " + file.path);
            ::close(fd);
        } else if (::link(file.path.c_str(), file.savedPath().c_str()) != 0) {
            // A second name for the original (a symbolic link stays a link), which the
            // replacement below leaves untouched. A mount point cannot have one: copy it.
            if (errno != EXDEV)
                return systemError("cannot keep the original " + file.path);
            if (auto problem = copyBytes(file.path, file.savedPath()); !problem.empty())
                return problem;
        }
    }
    const auto text = ourResolverText(ipv6);
    auto problem = writeReplacing(file.path, text);
    // EBUSY comes from renaming onto a mount point. This relies on writeReplacing handing back the
    // errno of its failure.
    if (!problem.empty() && errno == EBUSY)
        problem = writeInPlace(file.path, text);
    return problem;
}

std::string restoreResolverFile(const ResolverFile &file)
{
    if (exists(file.missingMarkerPath())) {
        // The file goes before its marker, so an interrupted restore can be run again; a file
        // already gone is no error.
        if (::unlink(file.path.c_str()) != 0 && errno != ENOENT)
            return systemError("cannot remove " + file.path);
        ::unlink(file.missingMarkerPath().c_str());
        return {};
    }
    if (!exists(file.savedPath()))
        return {}; // nothing of ours to undo
    if (::rename(file.savedPath().c_str(), file.path.c_str()) == 0)
        return {};
    // Only a mount point goes on to the in-place way; other errors end here with the saved
    // original still under its name.
    if (errno != EBUSY)
        return systemError("cannot put back " + file.path);
    std::string original;
    if (auto problem = readAll(file.savedPath(), original); !problem.empty())
        return problem;
    // The saved copy is removed only after this write succeeds, so a failure leaves it for another
    // try.
    if (auto problem = writeInPlace(file.path, original); !problem.empty())
        return problem;
    ::unlink(file.savedPath().c_str());
    return {};
}

} // namespace tavrine::firewall
