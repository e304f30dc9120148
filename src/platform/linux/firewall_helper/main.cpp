// The privileged firewall helper: for a user whose app lacks CAP_NET_ADMIN, pkexec starts it
// as root (polkit action org.tavrine.vpn.firewall) to put up or lift the app's own nftables
// table, move the app's tunnel client into its cgroup, and point DNS at the tunnel. It does
// nothing else: it reads only its own command line (helper_command.h), checks every value,
// takes no paths or rule text, and never touches another table.

#include "block_actions.h"
#include "helper_command.h"
#include "nft_session.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tavrine::firewall;

namespace {

// The tunnel client's executable file name: only such a process is moved into the cgroup.
constexpr const char *kClientFileName = "usque";

int fail(const std::string &reason)
{
    std::fprintf(stderr, "tavrine-firewall-helper: %s\n", reason.c_str());
    return kHelperFailed;
}

// The user on whose behalf pkexec runs us (PKEXEC_UID); the real user when run directly.
uid_t callingUser()
{
    if (const char *text = std::getenv("PKEXEC_UID")) {
        char *end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        if (end && *end == '\0' && end != text)
            return static_cast<uid_t>(value);
    }
    return ::getuid();
}

std::string executableOf(pid_t pid)
{
    char target[4096] = {};
    const auto length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// "Uid:" and "PPid:" of a process; false when it does not exist.
bool ownerAndParent(pid_t pid, long &owner, long &parent)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status)
        return false;
    owner = parent = -1;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Uid:", 0) == 0)
            owner = std::strtol(line.c_str() + 4, nullptr, 10);
        else if (line.rfind("PPid:", 0) == 0)
            parent = std::strtol(line.c_str() + 5, nullptr, 10);
    }
    return owner >= 0 && parent >= 0;
}

// Only a child of the app that called us (pkexec replaces itself with this program, so our
// parent is the app), of the calling user, that is the tunnel client or the app's own fork
// still waiting to become it, is moved.
std::string checkClientProcess(pid_t pid)
{
    long owner = -1;
    long parent = -1;
    if (!ownerAndParent(pid, owner, parent))
        return "process " + std::to_string(pid) + " does not exist";
    if (static_cast<uid_t>(owner) != callingUser())
        return "process " + std::to_string(pid) + " belongs to another user";
    if (static_cast<pid_t>(parent) != ::getppid())
        return "process " + std::to_string(pid) + " was not started by the calling app";
    const auto executable = executableOf(pid);
    const auto name = executable.substr(executable.find_last_of('/') + 1);
    if (executable.empty() || (name != kClientFileName && executable != executableOf(::getppid())))
        return "process " + std::to_string(pid) + " is not the tunnel client";
    return {};
}

int run(const HelperCommand &command)
{
    switch (command.action) {
    case HelperAction::block:
        if (auto problem = applyBlock(BlockRequest{command.tunnelInterface, command.peers}); !problem.empty())
            return fail(problem);
        return kHelperOk;
    case HelperAction::enroll:
        if (auto problem = checkClientProcess(command.pid); !problem.empty())
            return fail(problem);
        if (auto problem = enrollClient(command.pid); !problem.empty())
            return fail(problem);
        return kHelperOk;
    case HelperAction::lift:
        if (auto problem = liftBlock(); !problem.empty())
            return fail(problem);
        return kHelperOk;
    case HelperAction::status:
        return ourTableExists() ? kHelperOk : kHelperAbsent;
    case HelperAction::dnsSet:
        // Only the tunnel that our block lets through: no other link's resolvers are ours to change.
        if (ourTableListing().output.find("oifname \"" + *command.tunnelInterface + "\" accept") == std::string::npos)
            return fail(*command.tunnelInterface + " is not the tunnel that the block lets through");
        if (auto problem = setTunnelDns(*command.tunnelInterface); !problem.empty())
            return fail(problem);
        return kHelperOk;
    case HelperAction::dnsRestore:
        if (auto problem = restoreTunnelDns(command.tunnelInterface); !problem.empty())
            return fail(problem);
        return kHelperOk;
    }
    return kHelperFailed;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = parseHelperArguments(arguments);
    if (!parsed.command) {
        std::fprintf(stderr, "tavrine-firewall-helper: %s\n%s", parsed.error.c_str(), helperUsage());
        return kHelperUsage;
    }
    if (::geteuid() != 0)
        return fail("needs root; the app starts it through pkexec");
    return run(*parsed.command);
}
