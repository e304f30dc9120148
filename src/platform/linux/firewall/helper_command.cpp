/*
 * Translates between the helper's argument list and a HelperCommand, in both directions. Reading
 * goes from the first word to an action and then to that action's own argument checks; the first
 * problem ends the parse, so the result holds either a command or a reason. Writing lays out the
 * same words from a command without checking the values, which is left to the reading side.
 * Nothing here carries a command out.
 */
#include "helper_command.h"

#include "block_rules.h"

#include <algorithm>
#include <climits>

namespace tavrine::firewall {

namespace {

ParsedHelperCommand refused(std::string reason)
{
    return {std::nullopt, std::move(reason)};
}

// Matches the whole word, case included. A new action needs its word here, a case in
// parseHelperArguments and one in helperArguments.
std::optional<HelperAction> actionNamed(const std::string &name)
{
    if (name == "block")
        return HelperAction::block;
    if (name == "enroll")
        return HelperAction::enroll;
    if (name == "lift")
        return HelperAction::lift;
    if (name == "status")
        return HelperAction::status;
    if (name == "dns-set")
        return HelperAction::dnsSet;
    if (name == "dns-restore")
        return HelperAction::dnsRestore;
    return std::nullopt;
}

// Decimal digits only, no sign, no leading zero, within pid_t.
std::optional<pid_t> processId(const std::string &text)
{
    // The length limit keeps std::stoll from throwing: ten digits, at most 9999999999, fit in a
    // long long. Refusing a leading zero rules out 0 itself as well.
    if (text.empty() || text.size() > 10 || text.front() == '0'
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long long value = std::stoll(text);
    // Ten digits can still be too many for pid_t: 2147483647 passes, 2147483648 is refused here.
    if (value <= 1 || value > INT_MAX)
        return std::nullopt; // 1 is init: never a tunnel client
    return static_cast<pid_t>(value);
}

ParsedHelperCommand parseBlock(const std::vector<std::string> &arguments)
{
    HelperCommand command{HelperAction::block, std::nullopt, {}, 0};
    for (std::size_t i = 1; i < arguments.size(); i += 2) {
        const auto &option = arguments[i];
        // This guards the read of arguments[i + 1]. For {"block", "--tunnel"} i is 1 and the size
        // 2, so the value would lie past the end.
        if (i + 1 >= arguments.size())
            return refused("\"" + option + "\" needs a value");
        const auto &value = arguments[i + 1];
        if (option == "--tunnel") {
            // The optional doubles as the mark that the option was seen, so a second --tunnel is
            // refused even with the same name.
            if (command.tunnelInterface)
                return refused("--tunnel is given twice");
            if (auto problem = checkInterfaceName(value); !problem.empty())
                return refused(problem);
            if (value == "lo")
                return refused("the tunnel interface cannot be loopback");
            command.tunnelInterface = value;
        } else if (option == "--peer") {
            if (auto problem = checkAddress(value); !problem.empty())
                return refused(problem);
            // Tested before the push: the eighth peer finds a size of 7 and goes in, the ninth
            // finds 8 and is refused. A repeated address counts again.
            if (command.peers.size() == kHelperPeerLimit)
                return refused("at most 8 peers");
            command.peers.push_back(value);
        } else {
            return refused("unknown option \"" + option + "\"");
        }
    }
    // With no options at all the loop does not run, and the result is a valid block with neither
    // tunnel nor peers.
    return {command, {}};
}

} // namespace

ParsedHelperCommand parseHelperArguments(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return refused("no command");
    const auto action = actionNamed(arguments.front());
    if (!action)
        return refused("unknown command \"" + arguments.front() + "\"");
    const auto count = arguments.size();
    switch (*action) {
    case HelperAction::block:
        return parseBlock(arguments);
    case HelperAction::enroll: {
        if (count != 2)
            return refused("enroll takes one process id");
        const auto pid = processId(arguments[1]);
        if (!pid)
            return refused("\"" + arguments[1] + "\" is not a process id");
        return {HelperCommand{HelperAction::enroll, std::nullopt, {}, *pid}, {}};
    }
    case HelperAction::lift:
    case HelperAction::status:
        if (count != 1)
            return refused(arguments.front() + " takes no arguments");
        return {HelperCommand{*action, std::nullopt, {}, 0}, {}};
    case HelperAction::dnsSet:
    case HelperAction::dnsRestore: {
        // Of the two DNS actions only dns-restore may leave the name out, in which case
        // tunnelInterface stays empty.
        const bool optional = *action == HelperAction::dnsRestore;
        if (count > 2 || (count == 1 && !optional))
            return refused(arguments.front() + (optional ? " takes at most an interface name"
                                                         : " takes an interface name"));
        HelperCommand command{*action, std::nullopt, {}, 0};
        if (count == 2) {
            if (auto problem = checkInterfaceName(arguments[1]); !problem.empty())
                return refused(problem);
            command.tunnelInterface = arguments[1];
        }
        return {command, {}};
    }
    }
    // Each enumerator returns inside the switch, so this is reached only by a value outside the
    // enumeration.
    return refused("unknown command");
}

std::vector<std::string> helperArguments(const HelperCommand &command)
{
    switch (command.action) {
    case HelperAction::block: {
        std::vector<std::string> arguments{"block"};
        if (command.tunnelInterface) {
            arguments.push_back("--tunnel");
            arguments.push_back(*command.tunnelInterface);
        }
        for (const auto &peer : command.peers) {
            arguments.push_back("--peer");
            arguments.push_back(peer);
        }
        return arguments;
    }
    case HelperAction::enroll:
        // std::to_string writes plain decimal without padding, the form that processId accepts.
        return {"enroll", std::to_string(command.pid)};
    case HelperAction::lift:
        return {"lift"};
    case HelperAction::status:
        return {"status"};
    case HelperAction::dnsSet:
        return {"dns-set", command.tunnelInterface.value_or(std::string())};
    case HelperAction::dnsRestore:
        if (command.tunnelInterface)
            return {"dns-restore", *command.tunnelInterface};
        return {"dns-restore"};
    }
    return {};
}

const char *helperUsage()
{
    return "usage: tavrine-firewall-helper block [--tunnel IFNAME] [--peer ADDRESS]...\n"
           "       tavrine-firewall-helper enroll PID\n"
           "       tavrine-firewall-helper lift\n"
           "       tavrine-firewall-helper status\n"
           "       tavrine-firewall-helper dns-set IFNAME\n"
           "       tavrine-firewall-helper dns-restore [IFNAME]\n";
}

} // namespace tavrine::firewall
