/*
 * Carries out block and DNS requests through nft scripts, cgroup changes and resolver settings,
 * reporting failure as text. Nothing is remembered between calls: applyBlock, liftBlock and
 * enrollClient each locate the cgroup again by name, so they must be given the same one.
 */
#include "block_actions.h"

#include "block_rules.h"
#include "nft_session.h"

#include <unistd.h>

namespace tavrine::firewall {

std::string applyBlock(const BlockRequest &request, const std::string &cgroupName)
{
    BlockRules rules;
    rules.tunnelInterface = request.tunnelInterface;
    rules.peers = request.peers;
    const auto cgroup = locateClientCgroup(cgroupName);
    // Has to precede the script, since nft looks the path up on loading; failure here only selects
    // the peer-address fallback.
    if (cgroup && ensureClientCgroup(*cgroup).empty()) {
        rules.clientMatch = ClientMatch::cgroup;
        rules.cgroup = cgroup->match;
    } else {
        rules.clientMatch = ClientMatch::peerAddressOnly;
    }
    // With neither cgroup nor peers this returns before nft runs, leaving any earlier block
    // standing.
    if (auto problem = checkRules(rules); !problem.empty())
        return problem;
    const auto outcome = runNftScript(replacementScript(rules));
    return outcome.ok ? std::string() : outcome.error;
}

std::string liftBlock(const std::string &cgroupName)
{
    const auto outcome = runNftScript(removalScript());
    if (!outcome.ok)
        return outcome.error;
    // Reached only once the table is gone, so no rule of ours still names the cgroup.
    if (const auto cgroup = locateClientCgroup(cgroupName))
        return removeClientCgroupIfEmpty(*cgroup);
    return {};
}

std::string enrollClient(pid_t pid, const std::string &cgroupName)
{
    const auto cgroup = locateClientCgroup(cgroupName);
    if (!cgroup)
        return "no cgroup v2 hierarchy under /sys/fs/cgroup";
    if (auto problem = ensureClientCgroup(*cgroup); !problem.empty())
        return problem;
    return moveIntoClientCgroup(*cgroup, pid);
}

std::string setTunnelDns(const std::string &tunnelInterface, const ResolverFile &file)
{
    // Read once per call; an IPv6 address the tunnel gains later changes nothing here.
    const bool ipv6 = interfaceHasGlobalIpv6(tunnelInterface);
    if (resolvedRuns())
        return setTunnelLinkDns(tunnelInterface, ipv6);
    return takeOverResolverFile(file, ipv6);
}

std::string restoreTunnelDns(const std::optional<std::string> &tunnelInterface, const ResolverFile &file)
{
    // A resolver file taken over by an earlier run comes back even where resolved now runs.
    auto problem = restoreResolverFile(file);
    // A link that is gone took its settings with it.
    const bool linkThere = tunnelInterface && ::access(("/sys/class/net/" + *tunnelInterface).c_str(), F_OK) == 0;
    if (linkThere && resolvedRuns()) {
        // Runs even after the file's restore failed, but that first problem is the one returned.
        if (auto reverted = revertTunnelLinkDns(*tunnelInterface); problem.empty())
            problem = reverted;
    }
    return problem;
}

} // namespace tavrine::firewall
