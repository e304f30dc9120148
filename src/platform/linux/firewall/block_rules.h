#pragma once

// Our own nftables table, `inet tavrine`, as one nft script. Plain C++ with no Qt, because the
// privileged helper builds the same table from its validated arguments and must stay small.
//
// The rule set while blocking (every chain's policy is drop):
//   output   loopback; foreign DNS dropped (anything to port 53 but 1.1.1.1, and
//            2606:4700:4700::1111 over IPv6); the tunnel interface; the tunnel client's own
//            packets; DHCPv4 requests to the broadcast, DHCPv6 to the servers' group; IPv6
//            router and neighbour discovery and multicast listener reports.
//   input    loopback; from the tunnel interface only what answers our own traffic; replies
//            to the tunnel client's own sockets; DHCPv4/v6 answers; IPv6 discovery.
//   forward  out through the tunnel interface, and back in only as answers.
// A drop in our table is final whatever other tables accept, so the block holds beside any
// firewall of the system's; our accepts, in turn, never open anything another table drops.
//
// How the tunnel client's own traffic is recognised: by its cgroup (`socket cgroupv2`), a
// cgroup of ours that holds the client alone and that it enters before it runs (see
// client_cgroup.h). A rule that opened the peer's address for every process would let any
// program reach whatever the peer serves while the user believes everything is blocked; the
// cgroup rule lets only the client's packets through, and only to its peers when they are
// known. Where no cgroup v2 hierarchy is reachable, the set falls back to opening the peers'
// addresses (`ClientMatch::peerAddressOnly`) — the caller decides and tells the user.

#include <optional>
#include <string>
#include <vector>

namespace tavrine::firewall {

inline constexpr const char *kTableFamily = "inet";
inline constexpr const char *kTableName = "tavrine";
// The only resolvers a blocked or tunnelled machine may ask (the Network card's "DNS"); the
// IPv6 one only where the tunnel carries IPv6.
inline constexpr const char *kTunnelResolverV4 = "1.1.1.1";
inline constexpr const char *kTunnelResolverV6 = "2606:4700:4700::1111";

// A cgroup as nft's `socket cgroupv2` names it: the path below /sys/fs/cgroup (nft looks it
// up there when the rule is loaded) and its depth in the cgroup v2 hierarchy.
struct CgroupMatch
{
    std::string nftPath;
    int level = 1;
};

enum class ClientMatch {
    cgroup,          // only sockets of the client's cgroup
    peerAddressOnly, // any process to the peers' addresses (no cgroup v2 to use)
};

struct BlockRules
{
    // The tunnel's network interface once it is known; before that nothing leaves but the
    // client's own traffic and the link-keeping exceptions.
    std::optional<std::string> tunnelInterface;
    // The tunnel client's peers (IPv4 or IPv6 literals). With a cgroup match and no peers, the
    // client may reach any address (it alone is in the cgroup).
    std::vector<std::string> peers;
    ClientMatch clientMatch = ClientMatch::cgroup;
    std::optional<CgroupMatch> cgroup;
};

// Checks of every value that goes into a script; the helper runs the same checks on its
// arguments. Each returns an empty text when the value is fine, else what is wrong with it.
std::string checkInterfaceName(const std::string &name);
std::string checkAddress(const std::string &address);
std::string checkCgroupMatch(const CgroupMatch &cgroup);
std::string checkRules(const BlockRules &rules);

// True for an IPv6 literal (the caller has checked it is an address).
bool isIpv6(const std::string &address);

// One transaction that replaces our table as a whole: it is created if missing, deleted, and
// made anew, so no moment passes with half a table or none. Other tables are not named.
// The rules must have passed checkRules().
std::string replacementScript(const BlockRules &rules);

// One transaction that removes our table, whether or not it exists.
std::string removalScript();

} // namespace tavrine::firewall
