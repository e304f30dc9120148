/*
 * Finds the tunnel's network interface and reports its byte counters relative to a baseline.
 * attachAfterStart() clears the old state and looks at once; while that finds nothing, each read()
 * looks again. Once found, the interface is kept until reset() or the next attach.
 */
#include "services/tunnel/traffic_counter.h"

#include "platform/platform.h"

#include <algorithm>

namespace tavrine {

void TrafficCounter::attachAfterStart(qint64 clientPid, const QString &labelFromClient)
{
    reset();
    m_clientPid = clientPid;
    m_labelFromClient = labelFromClient;
    m_looking = true;
    findTunnelInterface();
}

std::optional<QString> TrafficCounter::expectedLabel() const
{
    return m_labelFromClient.isEmpty() ? platform::tunnelInterfaceLabel() : std::optional<QString>(m_labelFromClient);
}

bool TrafficCounter::expectsNamedInterface() const
{
    return expectedLabel().has_value();
}

void TrafficCounter::lookAgain()
{
    if (!m_interface && m_looking)
        findTunnelInterface();
}

std::optional<QString> TrafficCounter::identify() const
{
    const auto label = expectedLabel();
    // With no label to go by, the interface is identified by the client's process instead.
    if (!label)
        return platform::tunnelInterfaceHeldBy(m_clientPid);
    for (const auto &entry : platform::networkInterfaces()) {
        if (entry.label.compare(*label, Qt::CaseInsensitive) == 0)
            return entry.name;
    }
    return std::nullopt;
}

void TrafficCounter::findTunnelInterface()
{
    const auto name = identify();
    if (!name)
        return;
    // The interface is accepted only together with readable counters, so a found interface has a
    // baseline from the same moment.
    if (const auto counters = platform::interfaceCounters(*name)) {
        m_interface = name;
        m_baseline = {counters->sent, counters->received};
        m_looking = false;
    }
}

void TrafficCounter::resume(qint64 clientPid, const QString &earlierInterface, Bytes earlierBaseline)
{
    attachAfterStart(clientPid);
    // Byte counters of a different interface have nothing to do with the earlier baseline, so the
    // fresh one stays then.
    if (m_interface && *m_interface == earlierInterface)
        m_baseline = earlierBaseline;
}

TrafficCounter::Bytes TrafficCounter::read()
{
    lookAgain();
    if (!m_interface)
        return {};
    const auto counters = platform::interfaceCounters(*m_interface);
    if (!counters)
        return {}; // the interface went away with the tunnel
    // Clamped in case the counters restarted below the baseline: 500 now against a baseline of 800
    // gives 0, not -300.
    return {std::max<qint64>(0, counters->sent - m_baseline.sent),
            std::max<qint64>(0, counters->received - m_baseline.received)};
}

void TrafficCounter::reset()
{
    m_clientPid = 0;
    m_labelFromClient.clear();
    m_looking = false;
    m_interface.reset();
    m_baseline = {};
}

} // namespace tavrine
