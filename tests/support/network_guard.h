#pragma once

// Tests that start the tunnel client or the whole application can reach the routes, the
// firewall and the resolver. As root they may change them, so as root they run only in a
// network namespace of their own: ctest starts them through tests/support/own-network.sh.
// This guard refuses to go on when such a test finds itself, as root, in the machine's own
// (initial) network namespace, for instance when started by hand.

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace tavrine::test {

// True unless this process provably runs in a network namespace other than the machine's.
// The machine's is that of process 1. Where process 1 is hidden (a container, a micro-VM),
// the proof is the namespace that own-network.sh left when it made this one, which it names
// in TAVRINE_OUTER_NETWORK_NAMESPACE: a namespace made by unshare is never the machine's.
// When neither can be told, the answer is the careful one.
inline bool inMachineNetworkNamespace()
{
    struct stat own = {};
    if (::stat("/proc/self/ns/net", &own) != 0)
        return true;
    struct stat machine = {};
    if (::stat("/proc/1/ns/net", &machine) == 0)
        return own.st_dev == machine.st_dev && own.st_ino == machine.st_ino;
    const char *outer = std::getenv("TAVRINE_OUTER_NETWORK_NAMESPACE");
    return outer == nullptr || std::strtoull(outer, nullptr, 10) == own.st_ino;
}

// Ends the program with an explanation when it runs as root in the machine's own namespace.
// Without root the test cannot change the network and runs where it is.
inline void refuseMachineNetworkNamespace(const char *program)
{
    if (::geteuid() != 0 || !inMachineNetworkNamespace())
        return;
    std::fprintf(stderr,
                 "%s: refusing to run as root in the machine's own network namespace.\n"
                 "This test starts the tunnel client and may change routes, firewall rules and DNS.\n"
                 "Run it through ctest, which gives it a namespace of its own, or by hand as:\n"
                 "    tests/support/own-network.sh %s\n",
                 program, program);
    std::exit(EXIT_FAILURE);
}

} // namespace tavrine::test
