#pragma once

// Measures the tunnel's real traffic. The tunnel client creates its own network interface
// when it starts. Where the client always gives it the same label (Windows: its adapter
// "usque"), that is the tunnel; otherwise the interfaces present before the start are noted and
// the one that is new after the start is the tunnel. Its byte counters are read relative to the
// moment it was first found. The adapter may appear only after the start counts as done (the
// driver's first install); each read looks again until it is found. Without a tunnel interface
// the counts stay at zero: nothing is ever invented.

#include <QSet>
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

    // Call right before the tunnel client starts.
    void noteInterfacesBeforeStart();
    // Call once the client counts as started: looks for the tunnel interface and takes the
    // baseline. `labelFromClient`: the interface's name as the client reported it, if it did;
    // it wins over the platform's default label and over the new-interface rule.
    void attachAfterStart(const QString &labelFromClient = {});
    // Carries on counting on a tunnel interface found by an earlier run, from its baseline.
    void resume(const QString &interfaceName, Bytes baseline);
    // Bytes since the tunnel interface was found; zero while none is. Looks for it again first
    // while none has been found since attachAfterStart().
    Bytes read();
    Bytes baseline() const { return m_baseline; }
    void reset();

    const std::optional<QString> &tunnelInterface() const { return m_interface; }
    // Whether the tunnel interface goes by a known label (the client's, or the platform's
    // default), so that one not there yet is still to come; without a label a missing new
    // interface means the client runs without one.
    bool expectsNamedInterface() const;
    // Looks for the tunnel interface again while none has been found since attachAfterStart().
    void lookAgain();

private:
    std::optional<QString> expectedLabel() const;
    void findTunnelInterface();

    QSet<QString> m_before;
    QString m_labelFromClient;
    bool m_looking = false; // from attachAfterStart() until the interface is found
    std::optional<QString> m_interface;
    Bytes m_baseline;
};

} // namespace tavrine
