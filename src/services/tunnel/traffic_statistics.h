#pragma once

// The running connection's figures: how long it has been up and what has gone through the
// tunnel's own interface (traffic_counter.h). Refreshed by its own timer, once a period, only
// while it runs; `changed` comes at most once a period.

#include "models/vpn_models.h"
#include "services/tunnel/traffic_counter.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace tavrine {

class TrafficStatistics : public QObject
{
    Q_OBJECT

public:
    explicit TrafficStatistics(std::chrono::milliseconds period, QObject *parent = nullptr);

    const ConnectionStats &stats() const { return m_stats; }
    const std::optional<QDateTime> &connectedAt() const { return m_connectedAt; }
    TrafficCounter &counter() { return m_counter; }
    const TrafficCounter &counter() const { return m_counter; }

    // Counting from zero now (a fresh connection), or from `since` (one that outlived an
    // earlier run); the figures refresh each period from here on.
    void start(std::optional<QDateTime> since = std::nullopt);
    // The figures stay as they are (a restart in progress freezes them) ...
    void pause();
    // ... or go back to zero, with the tunnel interface forgotten.
    void reset();

Q_SIGNALS:
    void changed();

private:
    void refresh();

    TrafficCounter m_counter;
    ConnectionStats m_stats;
    std::optional<QDateTime> m_connectedAt;
    QTimer m_timer;
};

} // namespace tavrine
