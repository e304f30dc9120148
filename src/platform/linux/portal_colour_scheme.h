#pragma once

// The Linux side of system_colour_scheme.h: the freedesktop portal's colour-scheme setting on a
// D-Bus connection (the session bus in the application; a private bus with a stand-in portal in
// tests).

#include "platform/system_colour_scheme.h"

#include <QDBusConnection>
#include <QVariant>

#include <memory>

namespace tavrine::platform {

// Reads the setting at once from a portal that already runs, and follows its changes. A portal
// that is not running yet is started and read without waiting for it.
std::unique_ptr<SystemColourSchemeReader> portalColourSchemeReader(const QDBusConnection &bus);

// The portal's value: Read wraps the setting's variant in another one (older portals) or not
// (newer ones); any depth is unwrapped. 1 is dark, 2 light; anything else no preference.
SystemColourPreference portalColourPreference(const QVariant &value);

} // namespace tavrine::platform
