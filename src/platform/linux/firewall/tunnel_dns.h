#pragma once

// Names are resolved by 1.1.1.1 through the tunnel while it is up (and by 2606:4700:4700::1111
// where the tunnel has an IPv6 address of its own). Two ways, chosen by what the machine runs:
//  - systemd-resolved: the tunnel link gets those resolvers, the catch-all routing domain "~." and
//    the default route, so every name not under a more specific domain of another link goes
//    to the tunnel's resolver; resolved forgets it when the link goes, and `revert` lifts it;
//  - otherwise the resolver file (/etc/resolv.conf) is ours while connected: the original is
//    kept beside it under another name (the same file, moved aside, so its bytes, mode, owner
//    and a symbolic link's target all come back exactly) and moved back afterwards. A saved
//    original found at start means an earlier run ended without restoring it. Where the file
//    is a mount point of its own (containers, `ip netns exec`), it cannot be moved: its bytes
//    are kept and written back into the same file instead.
// The firewall drops DNS to any other resolver while it blocks (block_rules.h).

#include <string>
#include <vector>

namespace tavrine::firewall {

inline constexpr const char *kResolverFile = "/etc/resolv.conf";
inline constexpr const char *kSavedResolverSuffix = ".tavrine-saved";
inline constexpr const char *kMissingResolverSuffix = ".tavrine-none";
// The first line of the resolver file while it is ours.
inline constexpr const char *kOurResolverMarker = "# Written by Tavrine VPN while connected";

struct ResolverFile
{
    std::string path = kResolverFile;

    std::string savedPath() const { return path + kSavedResolverSuffix; }
    // Kept instead of the original when there was no resolver file at all.
    std::string missingMarkerPath() const { return path + kMissingResolverSuffix; }
};

// True when systemd-resolved answers on this machine (its socket is there and resolvectl runs).
bool resolvedRuns();

// True when the interface has a global IPv6 address (it carries IPv6).
bool interfaceHasGlobalIpv6(const std::string &interfaceName);

// The tunnel's resolvers: 1.1.1.1, and the IPv6 one where the tunnel carries IPv6.
std::vector<std::string> tunnelResolvers(bool ipv6);

// Points the tunnel link at the tunnel's resolvers through systemd-resolved / lifts that again.
std::string setTunnelLinkDns(const std::string &tunnelInterface, bool ipv6);
std::string revertTunnelLinkDns(const std::string &tunnelInterface);

// Makes the resolver file name the tunnel's resolvers alone, keeping the original aside (once: a
// file that is already ours is rewritten and the kept original stays as it is).
std::string takeOverResolverFile(const ResolverFile &file = {}, bool ipv6 = false);
// The resolvers the file names ("nameserver" lines), in its order.
std::vector<std::string> resolverFileServers(const ResolverFile &file = {});
// Puts the kept original back exactly; nothing to do when none is kept.
std::string restoreResolverFile(const ResolverFile &file = {});
bool resolverFileIsTakenOver(const ResolverFile &file = {});

} // namespace tavrine::firewall
