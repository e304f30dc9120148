/*
 * Publishes a connection's duration and byte counts on a repeating timer. start() sets the origin
 * and refreshes at once, so the first figures do not wait a period; pause() only stops the timer,
 * while reset() also forgets the counter's interface.
 */
#include "services/tunnel/traffic_statistics.h"

namespace tavrine {

TrafficStatistics::TrafficStatistics(std::chrono::milliseconds period, QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(period);
    connect(&m_timer, &QTimer::timeout, this, &TrafficStatistics::refresh);
}

void TrafficStatistics::start(std::optional<QDateTime> since)
{
    // A `since` in the future, as after a clock change, would give a negative duration, so now is
    // used instead.
    m_connectedAt = since && *since <= QDateTime::currentDateTime() ? since->toLocalTime() : QDateTime::currentDateTime();
    m_stats = ConnectionStats::zero;
    m_timer.start();
    refresh();
}

void TrafficStatistics::pause()
{
    m_timer.stop();
}

void TrafficStatistics::reset()
{
    m_timer.stop();
    m_counter.reset();
    m_connectedAt.reset();
    if (m_stats == ConnectionStats::zero)
        return;
    m_stats = ConnectionStats::zero;
    Q_EMIT changed();
}

void TrafficStatistics::refresh()
{
    const auto bytes = m_counter.read();
    // Milliseconds to microseconds: 1500 ms becomes 1500000.
    const auto duration = m_connectedAt
                              ? std::chrono::microseconds(m_connectedAt->msecsTo(QDateTime::currentDateTime()) * 1000)
                              : std::chrono::microseconds(0);
    m_stats = ConnectionStats{bytes.sent, bytes.received, duration};
    Q_EMIT changed();
}

} // namespace tavrine
