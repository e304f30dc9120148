#pragma once

// Measures the tunnel's real traffic, on the tunnel's own interface: the one the tunnel client
// holds open (Linux: its TUN device), or, where the client always gives its adapter the same
// label (Windows: "usque"), the adapter of that label. An interface that merely appears while
// the client starts (a container's bridge, a USB network adapter) is never taken for the
// tunnel. Byte counters are read relative to the moment the interface was first found. The
// adapter may appear only after the start counts as done (the driver's first install); each
// read looks again until it is found. Without a tunnel interface the counts stay at zero:
// nothing is ever invented.

#include <QString>

#include <optional>

namespace tavrine {

class TrafficCounter
{
public:
    struct Bytes
    {
        qint64 sent = 0;
        qint64 received = 0;
    };

    // Call once the client counts as started: looks for the tunnel interface of the client
    // `clientPid` and takes the baseline. `labelFromClient`: the interface's name as the
    // client reported it, if it did; it wins over the platform's default label.
    void attachAfterStart(qint64 clientPid, const QString &labelFromClient = {});
    // Carries on counting for a client that outlived an earlier run: its interface is
    // identified afresh; the earlier run's baseline holds when it counted on the same one.
    void resume(qint64 clientPid, const QString &earlierInterface, Bytes earlierBaseline);
    // Bytes since the tunnel interface was found; zero while none is. Looks for it again first
    // while none has been found since attachAfterStart().
    Bytes read();
    Bytes baseline() const { return m_baseline; }
    void reset();

    const std::optional<QString> &tunnelInterface() const { return m_interface; }
    // Whether the tunnel interface goes by a known label (the client's, or the platform's
    // default), so that one not there yet is still to come; otherwise the client's own device
    // is there as soon as it runs, or it runs without one.
    bool expectsNamedInterface() const;
    // Looks for the tunnel interface again while none has been found since attachAfterStart().
    void lookAgain();

private:
    std::optional<QString> expectedLabel() const;
    std::optional<QString> identify() const;
    void findTunnelInterface();

    qint64 m_clientPid = 0;
    QString m_labelFromClient;
    bool m_looking = false; // from attachAfterStart() until the interface is found
    std::optional<QString> m_interface;
    Bytes m_baseline;
};

} // namespace tavrine
