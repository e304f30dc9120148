#pragma once

// Measures the tunnel's real traffic. The tunnel client creates its own network interface
// when it starts; the interfaces present before the start are noted, the one that is new
// after the start is the tunnel, and its byte counters are read relative to the moment
// the connection became connected. Without a tunnel interface the counts stay at zero:
// nothing is ever invented.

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
    // Call once the client counts as started: finds the tunnel interface and takes the baseline.
    void attachAfterStart();
    // Carries on counting on a tunnel interface found by an earlier run, from its baseline.
    void resume(const QString &interfaceName, Bytes baseline);
    // Bytes since attachAfterStart(); zero when no tunnel interface was found.
    Bytes read() const;
    Bytes baseline() const { return m_baseline; }
    void reset();

    const std::optional<QString> &tunnelInterface() const { return m_interface; }

private:
    QSet<QString> m_before;
    std::optional<QString> m_interface;
    Bytes m_baseline;
};

} // namespace tavrine
