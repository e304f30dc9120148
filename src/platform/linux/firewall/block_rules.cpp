#include "block_rules.h"

#include <arpa/inet.h>

#include <algorithm>
#include <sstream>

namespace tavrine::firewall {

namespace {

// The kernel's limit for interface names (IFNAMSIZ less the terminating zero).
constexpr std::size_t kInterfaceNameMax = 15;
// A cgroup path far deeper than any system nests its own is refused rather than guessed at.
constexpr std::size_t kCgroupPathMax = 256;
constexpr int kCgroupLevelMax = 32;

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.';
}

std::string joined(const std::vector<std::string> &items)
{
    std::string text;
    for (const auto &item : items) {
        if (!text.empty())
            text += ", ";
        text += item;
    }
    return text;
}

// Peers of one family as an nft anonymous set ("{ a, b }"); empty when there are none.
std::string peerSet(const std::vector<std::string> &peers, bool ipv6)
{
    std::vector<std::string> chosen;
    for (const auto &peer : peers) {
        if (isIpv6(peer) == ipv6 && std::find(chosen.begin(), chosen.end(), peer) == chosen.end())
            chosen.push_back(peer);
    }
    if (chosen.empty())
        return {};
    return "{ " + joined(chosen) + " }";
}

std::string cgroupExpression(const CgroupMatch &cgroup)
{
    return "socket cgroupv2 level " + std::to_string(cgroup.level) + " \"" + cgroup.nftPath + "\"";
}

// The tunnel client's own traffic: `direction` is "daddr" out and "saddr" in.
void appendClientRules(std::ostringstream &out, const BlockRules &rules, const char *direction, bool inbound)
{
    const auto v4 = peerSet(rules.peers, false);
    const auto v6 = peerSet(rules.peers, true);
    // Inbound, only replies: nothing the peer starts on its own gets in.
    const std::string replies = inbound ? " ct state established,related" : "";
    if (rules.clientMatch == ClientMatch::cgroup && rules.cgroup) {
        const auto client = cgroupExpression(*rules.cgroup);
        if (v4.empty() && v6.empty()) {
            out << "\t\t" << client << replies << " accept\n";
            return;
        }
        if (!v4.empty())
            out << "\t\tip " << direction << " " << v4 << replies << " " << client << " accept\n";
        if (!v6.empty())
            out << "\t\tip6 " << direction << " " << v6 << replies << " " << client << " accept\n";
        return;
    }
    if (!v4.empty())
        out << "\t\tip " << direction << " " << v4 << replies << " accept\n";
    if (!v6.empty())
        out << "\t\tip6 " << direction << " " << v6 << replies << " accept\n";
}

// DHCP and the IPv6 upkeep that keep the physical link configured while it is blocked. DHCP
// only between a client's and a server's ports; a client's requests only to the broadcast
// (IPv4; a lease is renewed by broadcast once the server no longer answers its unicast) and
// to the servers' multicast group (IPv6). IPv6 also needs router and neighbour discovery and
// multicast listener reports (without them switches that snoop stop forwarding discovery).
void appendLinkKeeping(std::ostringstream &out, bool inbound)
{
    if (inbound) {
        out << "\t\tudp sport 67 udp dport 68 accept\n";
        out << "\t\tudp sport 547 udp dport 546 accept\n";
        out << "\t\ticmpv6 type { nd-router-advert, nd-neighbor-solicit, nd-neighbor-advert, nd-redirect, "
               "mld-listener-query } accept\n";
    } else {
        out << "\t\tudp sport 68 udp dport 67 ip daddr 255.255.255.255 accept\n";
        out << "\t\tudp sport 546 udp dport 547 ip6 daddr ff02::1:2 accept\n";
        out << "\t\ticmpv6 type { nd-router-solicit, nd-neighbor-solicit, nd-neighbor-advert, mld-listener-report, "
               "mld2-listener-report } accept\n";
    }
}

} // namespace

bool isIpv6(const std::string &address)
{
    return address.find(':') != std::string::npos;
}

std::string checkInterfaceName(const std::string &name)
{
    if (name.empty() || name.size() > kInterfaceNameMax)
        return "an interface name has 1 to 15 characters";
    if (!std::all_of(name.begin(), name.end(), isNameCharacter) || name == "." || name == "..")
        return "an interface name holds only letters, digits, '-', '_' and '.'";
    return {};
}

std::string checkAddress(const std::string &address)
{
    unsigned char buffer[sizeof(in6_addr)];
    const bool valid = isIpv6(address) ? ::inet_pton(AF_INET6, address.c_str(), buffer) == 1
                                       : ::inet_pton(AF_INET, address.c_str(), buffer) == 1;
    if (!valid)
        return "\"" + address + "\" is not an IPv4 or IPv6 address";
    if (address == "0.0.0.0" || address == "::" || address == "255.255.255.255")
        return "\"" + address + "\" names no single peer";
    return {};
}

std::string checkCgroupMatch(const CgroupMatch &cgroup)
{
    const auto &path = cgroup.nftPath;
    if (path.empty() || path.size() > kCgroupPathMax)
        return "a cgroup path has 1 to 256 characters";
    if (path.front() == '/' || path.back() == '/')
        return "a cgroup path is relative and does not end in '/'";
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const auto part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || !std::all_of(part.begin(), part.end(), isNameCharacter))
            return "a cgroup path is made of names of letters, digits, '-', '_' and '.'";
        start = end + 1;
    }
    if (cgroup.level < 1 || cgroup.level > kCgroupLevelMax)
        return "a cgroup level lies between 1 and 32";
    return {};
}

std::string checkRules(const BlockRules &rules)
{
    if (rules.tunnelInterface) {
        if (auto problem = checkInterfaceName(*rules.tunnelInterface); !problem.empty())
            return problem;
        if (*rules.tunnelInterface == "lo")
            return "the tunnel interface cannot be loopback";
    }
    for (const auto &peer : rules.peers) {
        if (auto problem = checkAddress(peer); !problem.empty())
            return problem;
    }
    if (rules.clientMatch == ClientMatch::cgroup) {
        if (!rules.cgroup)
            return "the client's cgroup is missing";
        if (auto problem = checkCgroupMatch(*rules.cgroup); !problem.empty())
            return problem;
    } else if (rules.peers.empty()) {
        return "without a cgroup the client's peers must be named";
    }
    return {};
}

std::string replacementScript(const BlockRules &rules)
{
    std::ostringstream out;
    out << "add table inet tavrine\n";
    out << "delete table inet tavrine\n";
    out << "table inet tavrine {\n";

    out << "\tchain output {\n";
    out << "\t\ttype filter hook output priority filter; policy drop;\n";
    out << "\t\toif lo accept\n";
    // Before the tunnel's own accept: a query to any resolver but ours ends here, in the
    // tunnel too.
    out << "\t\tmeta l4proto { tcp, udp } th dport 53 ip daddr != " << kTunnelResolverV4 << " drop\n";
    out << "\t\tmeta l4proto { tcp, udp } th dport 53 ip6 daddr != " << kTunnelResolverV6 << " drop\n";
    if (rules.tunnelInterface)
        out << "\t\toifname \"" << *rules.tunnelInterface << "\" accept\n";
    appendClientRules(out, rules, "daddr", false);
    appendLinkKeeping(out, false);
    out << "\t}\n";

    out << "\tchain input {\n";
    out << "\t\ttype filter hook input priority filter; policy drop;\n";
    out << "\t\tiif lo accept\n";
    // From the tunnel side only what answers our own traffic: nothing out there reaches a
    // service that listens here.
    if (rules.tunnelInterface)
        out << "\t\tiifname \"" << *rules.tunnelInterface << "\" ct state established,related accept\n";
    appendClientRules(out, rules, "saddr", true);
    appendLinkKeeping(out, true);
    out << "\t}\n";

    out << "\tchain forward {\n";
    out << "\t\ttype filter hook forward priority filter; policy drop;\n";
    if (rules.tunnelInterface) {
        out << "\t\toifname \"" << *rules.tunnelInterface << "\" accept\n";
        out << "\t\tiifname \"" << *rules.tunnelInterface << "\" ct state established,related accept\n";
    }
    out << "\t}\n";

    out << "}\n";
    return out.str();
}

std::string removalScript()
{
    return "add table inet tavrine\ndelete table inet tavrine\n";
}

} // namespace tavrine::firewall
