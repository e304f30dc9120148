#pragma once

// The system service on the system bus, beside the interface itself (app.tavrine.Service1.xml):
// where to find it and how the connection's figures travel on the bus. What every transport
// shares is in service_values.h.

#include "service/protocol/service_values.h"

#include <QDBusArgument>

namespace tavrine::service_protocol {

inline constexpr auto kBusName = "app.tavrine.Service";
inline constexpr auto kObjectPath = "/app/tavrine/Service";
inline constexpr auto kInterface = "app.tavrine.Service1";

} // namespace tavrine::service_protocol

namespace tavrine {

QDBusArgument &operator<<(QDBusArgument &argument, const ServiceStatistics &statistics);
const QDBusArgument &operator>>(const QDBusArgument &argument, ServiceStatistics &statistics);

// Registers the D-Bus types above; call once before the first call or property.
void registerServiceProtocolTypes();

} // namespace tavrine
