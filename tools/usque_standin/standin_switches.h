#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>
#include <utility>

// Behaviour switches that let tests make the stand-in act like a tunnel client in
// its good and bad moods. Each comes from the environment variable
// USQUE_STANDIN_<NAME>, or from the key <name> of "usque-standin.json" beside the
// executable; the environment wins.
//
// Tunnel modes of "run": without TUN=1 no device at all; with TUN=1 a TUN device with the
// addresses below and no routes, as the real client's tunnel mode leaves routing to its caller;
// with SELF_ROUTE=1 as well, it also routes like a full client: a host route for each peer
// endpoint of its configuration file along the way the peer is reached now, then the two
// halves of each address space it has an address for (0.0.0.0/1 and 128.0.0.0/1, ::/1 and
// 8000::/1) into the TUN. On a clean exit it removes the host routes it added; the halves
// go with the device.
struct StandinSwitches
{
    QString failRegisterText;        // FAIL_REGISTER: register fails with this text
    bool failRegisterToStdout = false; // FAIL_REGISTER_STDOUT
    bool registerWithoutKey = false; // REGISTER_NO_KEY
    int registerDelayMs = 0;         // REGISTER_DELAY_MS
    bool nestedIdentity = false;     // NESTED
    std::optional<int> exitAfterMs;  // EXIT_AFTER_MS
    int exitCode = 1;                // EXIT_CODE
    QString exitStderrText;          // EXIT_STDERR
    std::optional<int> dieAfterS;    // DIE_AFTER_S
    int floodStderrBytes = 0;        // FLOOD_STDERR
    bool ignoreTerm = false;         // IGNORE_TERM
    std::optional<int> chatterMs;    // CHATTER_MS: a line on stderr this often while running
    bool tunAllowed = true;          // TUN
    bool tunRequired = false;        // REQUIRE_TUN
    int tunDelayMs = 0;              // TUN_DELAY_MS: the TUN is made this long after "run" starts
    QString tunNameTemplate = QStringLiteral("tvrn%d"); // TUN_NAME
    QString tunAddress;              // TUN_ADDRESS
    QString tunPeer;                 // TUN_PEER
    QString tunAddress6;             // TUN_ADDRESS6: the TUN's IPv6 address; without it IPv6 is off there
    bool tunDown = false;            // TUN_DOWN: the TUN is left down, so nothing can be routed into it
    bool selfRoute = false;          // SELF_ROUTE: route like a full client (see above); needs TUN
    QString endpointV4 = QStringLiteral("192.0.2.1");   // ENDPOINT_V4: the peer "register" writes; empty: none
    QString endpointV6 = QStringLiteral("2001:db8::1"); // ENDPOINT_V6: likewise, IPv6
    QString logPath;                 // LOG
    // PEER_TRAFFIC: "ADDRESS:PORT" or "[IPv6]:PORT". While running, sends a small UDP datagram
    // there every PEER_TRAFFIC_INTERVAL_MS, from its own process like the real client's
    // packets to its peer, so tests can see where the client's own traffic gets through.
    QString peerTraffic;
    int peerTrafficIntervalMs = 200; // PEER_TRAFFIC_INTERVAL_MS
};

struct LoadedSwitches
{
    StandinSwitches switches; // filled as far as possible even when error is set
    QString error;            // first bad value or unknown key, empty when all is well
};

// "ADDRESS:PORT" or "[IPv6]:PORT"; nothing when the text is neither.
std::optional<std::pair<QHostAddress, quint16>> parseEndpoint(const QString& text);

// Reads the switch file next to the running executable, then the environment.
// Needs the QCoreApplication to exist (for the executable's folder).
LoadedSwitches loadStandinSwitches();
