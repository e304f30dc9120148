#pragma once

// What blocking does on Linux, step by step, in one place for both callers: the app itself
// when it holds CAP_NET_ADMIN, and the privileged helper for an ordinary user. Each returns an
// empty text on success, else the reason.

#include "client_cgroup.h"
#include "tunnel_dns.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrine::firewall {

struct BlockRequest
{
    std::optional<std::string> tunnelInterface;
    std::vector<std::string> peers;
};

// Makes the client's cgroup if needed and replaces our table with the block for `request`.
// Without a usable cgroup v2 hierarchy the peers' addresses are opened instead (and must be
// named). `cgroupName` differs only in tests, so they never share the app's cgroup.
std::string applyBlock(const BlockRequest &request, const std::string &cgroupName = kClientCgroupName);

// Removes our table, then the client's cgroup if nothing runs in it any more.
std::string liftBlock(const std::string &cgroupName = kClientCgroupName);

// Moves a process into the client's cgroup (made if needed).
std::string enrollClient(pid_t pid, const std::string &cgroupName = kClientCgroupName);

// The tunnel's DNS: through systemd-resolved when it runs, else by taking over the resolver
// file. `file` differs only in tests.
std::string setTunnelDns(const std::string &tunnelInterface, const ResolverFile &file = {});
// Undoes setTunnelDns; with no interface (unknown after a crash) only the resolver file is
// put back — resolved drops a vanished link's settings by itself.
std::string restoreTunnelDns(const std::optional<std::string> &tunnelInterface, const ResolverFile &file = {});

} // namespace tavrine::firewall
