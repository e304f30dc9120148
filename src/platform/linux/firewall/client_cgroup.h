#pragma once

// The cgroup that holds the tunnel client alone, so that the firewall can let exactly its
// packets through (`socket cgroupv2`, block_rules.h). It sits at the top of the cgroup v2
// hierarchy, wherever the system mounts that (/sys/fs/cgroup on a unified system,
// /sys/fs/cgroup/unified on a hybrid one). A socket keeps the cgroup its process was in when
// it was made, so the client must enter before it runs: the app's child writes "0" to the
// cgroup.procs file between fork and exec (or the privileged helper moves the new client in
// before it is let go).

#include "block_rules.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace tavrine::firewall {

// The cgroup the app's own tunnel client lives in.
inline constexpr const char *kClientCgroupName = "tavrine-tunnel";

struct ClientCgroup
{
    std::string directory; // absolute path of the cgroup's folder
    CgroupMatch match;     // how nft names it
};

// Where the cgroup v2 hierarchy is mounted (from /proc/self/mountinfo); nothing without one.
std::optional<std::string> cgroup2MountPoint();

// The cgroup `name` (a single folder name) at the top of the v2 hierarchy; nothing when there
// is no v2 hierarchy, or it lies outside /sys/fs/cgroup where nft cannot name it.
std::optional<ClientCgroup> locateClientCgroup(const std::string &name = kClientCgroupName);

// Each returns an empty text on success, else the reason.
std::string ensureClientCgroup(const ClientCgroup &cgroup);
std::string moveIntoClientCgroup(const ClientCgroup &cgroup, pid_t pid);
// Removes the cgroup when no process is left in it; a cgroup still in use is kept.
std::string removeClientCgroupIfEmpty(const ClientCgroup &cgroup);

// True when `pid` is a member of the cgroup.
bool isInClientCgroup(const ClientCgroup &cgroup, pid_t pid);

} // namespace tavrine::firewall
