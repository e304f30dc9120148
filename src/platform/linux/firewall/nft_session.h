#pragma once

// Runs nft scripts in this process through libnftables: every script is one transaction that
// the kernel takes whole or not at all. Needs CAP_NET_ADMIN in the current network namespace.

#include <string>

namespace tavrine::firewall {

struct NftOutcome
{
    bool ok = false;
    std::string output; // what a listing printed
    std::string error;  // libnftables' own message when !ok
};

NftOutcome runNftScript(const std::string &script);

// True when our table exists in this network namespace. Needs the same right as a change.
bool ourTableExists();
// Our table as nft lists it; not ok when it does not exist.
NftOutcome ourTableListing();

} // namespace tavrine::firewall
