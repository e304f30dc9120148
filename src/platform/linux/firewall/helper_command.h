#pragma once

// The command line of the privileged firewall helper, shared by the helper (which reads and
// checks it) and the app (which writes it), so both sides speak one format:
//
//   tavrine-firewall-helper block [--tunnel IFNAME] [--peer ADDRESS]...
//   tavrine-firewall-helper enroll PID
//   tavrine-firewall-helper lift
//   tavrine-firewall-helper status
//   tavrine-firewall-helper dns-set IFNAME
//   tavrine-firewall-helper dns-restore [IFNAME]
//
// Nothing else is accepted: no paths, no rule text, no option twice, nothing unknown. The
// helper runs as root for an ordinary user, so every value is checked as block_rules.h checks
// it before anything is done.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrine::firewall {

inline constexpr const char *kHelperFileName = "tavrine-firewall-helper";

// Exit codes of the helper.
inline constexpr int kHelperOk = 0;
inline constexpr int kHelperFailed = 1;   // the change could not be made; stderr says why
inline constexpr int kHelperUsage = 2;    // the command line was refused; nothing was done
inline constexpr int kHelperAbsent = 3;   // `status`: our table is not there

// More peers than any client configuration names.
inline constexpr std::size_t kHelperPeerLimit = 8;

enum class HelperAction { block, enroll, lift, status, dnsSet, dnsRestore };

struct HelperCommand
{
    HelperAction action = HelperAction::status;
    std::optional<std::string> tunnelInterface; // block, dns-set, dns-restore
    std::vector<std::string> peers;             // block
    pid_t pid = 0;                              // enroll
};

struct ParsedHelperCommand
{
    std::optional<HelperCommand> command;
    std::string error; // set when command is empty
};

// `arguments` excludes the program name.
ParsedHelperCommand parseHelperArguments(const std::vector<std::string> &arguments);
// The command line that parseHelperArguments reads back as `command`.
std::vector<std::string> helperArguments(const HelperCommand &command);

const char *helperUsage();

} // namespace tavrine::firewall
