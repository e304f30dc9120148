/*
 * Finds the cgroup v2 mount, derives from it both the folder to work in and the path that nft
 * matches, then makes, fills, queries and removes that folder through plain file calls.
 * locateClientCgroup comes first, since the other operations take the ClientCgroup it builds.
 * ensureClientCgroup must precede moveIntoClientCgroup, because the move opens a file inside the
 * folder. No state is kept in this process: membership is read from and written to cgroup.procs.
 */
#include "client_cgroup.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrine::firewall {

namespace {

// nft resolves a `socket cgroupv2` path below this folder when a rule is loaded.
constexpr const char *kNftCgroupRoot = "/sys/fs/cgroup";

std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

std::string procsFile(const ClientCgroup &cgroup)
{
    return cgroup.directory + "/cgroup.procs";
}

} // namespace

std::optional<std::string> cgroup2MountPoint()
{
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mountinfo, line)) {
        // "<id> <parent> <major:minor> <root> <mount point> <options> [<tags>...] - <type> <source> ..."
        const auto separator = line.find(" - ");
        if (separator == std::string::npos)
            continue;
        // The number of tags varies, so the type is found from the separator and not by counting
        // fields from the left; 3 is the length of " - ".
        std::istringstream tail(line.substr(separator + 3));
        std::string type;
        tail >> type;
        if (type != "cgroup2")
            continue;
        std::istringstream head(line.substr(0, separator));
        std::string id, parent, device, root, mountPoint;
        head >> id >> parent >> device >> root >> mountPoint;
        // A mount of a mere subtree shows another root, and a folder made there would not sit at
        // the top of the hierarchy.
        if (root == "/" && !mountPoint.empty())
            return mountPoint;
    }
    return std::nullopt;
}

std::optional<ClientCgroup> locateClientCgroup(const std::string &name)
{
    if (!checkInterfaceName(name).empty() || name == "." || name == "..")
        return std::nullopt; // the same alphabet as interface names, one folder deep
    const auto mountPoint = cgroup2MountPoint();
    if (!mountPoint)
        return std::nullopt;
    const std::string root = kNftCgroupRoot;
    std::string relative;
    if (*mountPoint == root) {
        relative = name;
    } else if (mountPoint->rfind(root + "/", 0) == 0) {
        // With the mount at /sys/fs/cgroup/unified and the name tavrine-tunnel this gives
        // unified/tavrine-tunnel.
        relative = mountPoint->substr(root.size() + 1) + "/" + name;
    } else {
        return std::nullopt;
    }
    ClientCgroup cgroup{*mountPoint + "/" + name, CgroupMatch{relative, 1}};
    if (!checkCgroupMatch(cgroup.match).empty())
        return std::nullopt;
    return cgroup;
}

std::string ensureClientCgroup(const ClientCgroup &cgroup)
{
    if (::mkdir(cgroup.directory.c_str(), 0755) == 0 || errno == EEXIST)
        return {};
    return systemError("cannot make the cgroup " + cgroup.directory);
}

std::string moveIntoClientCgroup(const ClientCgroup &cgroup, pid_t pid)
{
    std::ofstream procs(procsFile(cgroup));
    if (!procs)
        return systemError("cannot open " + procsFile(cgroup));
    // The flush sends the number to the kernel now, so that a refused move shows in the stream
    // state tested below.
    procs << pid << std::flush;
    if (!procs)
        return systemError("cannot move process " + std::to_string(pid) + " into " + cgroup.directory);
    return {};
}

std::string removeClientCgroupIfEmpty(const ClientCgroup &cgroup)
{
    // A cgroup that is already gone counts as success, so removal can be repeated.
    if (::rmdir(cgroup.directory.c_str()) == 0 || errno == ENOENT || errno == EBUSY)
        return {};
    return systemError("cannot remove the cgroup " + cgroup.directory);
}

bool isInClientCgroup(const ClientCgroup &cgroup, pid_t pid)
{
    std::ifstream procs(procsFile(cgroup));
    pid_t member = 0;
    while (procs >> member) {
        if (member == pid)
            return true;
    }
    return false;
}

} // namespace tavrine::firewall
