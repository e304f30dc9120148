/*
 * Maps a connection state to colour roles and translated words through plain switches that keep no
 * state. Colours and the chip's words go in two steps, state to Tone and Tone to result, while
 * names, action labels and announcements read the state directly. The switches have no default, so
 * a compiler can warn about an enumerator left out; values not returned inside fall to the last
 * return.
 */
#include "screens/connection_presentation.h"

#include <QCoreApplication>

namespace tavrine::connection_presentation {

// The block counts only once the tunnel is down: tone(error, true) is blocked, but
// tone(connecting, true) stays connecting and tone(disconnecting, true) is idle.
Tone tone(VPNState state, bool blocked)
{
    switch (state) {
    case VPNState::connected:
        return Tone::connected;
    case VPNState::connecting:
        return Tone::connecting;
    case VPNState::disconnected:
    case VPNState::error:
        return blocked ? Tone::blocked : Tone::idle;
    case VPNState::disconnecting:
        break;
    }
    return Tone::idle;
}

ColourRole chipDotRole(Tone tone)
{
    switch (tone) {
    case Tone::connected:
        return ColourRole::green;
    case Tone::connecting:
        return ColourRole::amber;
    case Tone::idle:
    case Tone::blocked:
        break;
    }
    // Blocked shares the idle ring here, whereas trayDotRole() turns it red.
    return ColourRole::strongLine;
}

ColourRole chipLabelRole(Tone tone)
{
    switch (tone) {
    case Tone::connected:
        return ColourRole::green;
    case Tone::connecting:
        // The word takes amberText where the dot takes amber, so the two roles can differ in the
        // theme.
        return ColourRole::amberText;
    case Tone::idle:
    case Tone::blocked:
        break;
    }
    return ColourRole::muted;
}

ColourRole trayDotRole(Tone tone)
{
    switch (tone) {
    case Tone::connected:
        return ColourRole::green;
    case Tone::connecting:
        return ColourRole::amber;
    case Tone::blocked:
        return ColourRole::red;
    case Tone::idle:
        break;
    }
    return ColourRole::grey;
}

QString name(VPNState state, bool blocked)
{
    switch (state) {
    case VPNState::connected:
        return QCoreApplication::translate("ConnectionState", "Connected");
    case VPNState::connecting:
        return QCoreApplication::translate("ConnectionState", "Connecting");
    case VPNState::disconnecting:
        return QCoreApplication::translate("ConnectionState", "Disconnecting");
    case VPNState::disconnected:
    case VPNState::error:
        break;
    }
    // A failed connection has no name of its own: error reads as "Disconnected", or as the blocked
    // text when the flag is set.
    return blocked ? QCoreApplication::translate("ConnectionState", "Blocked: connection lost, kill switch active")
                   : QCoreApplication::translate("ConnectionState", "Disconnected");
}

QString chipLabel(Tone tone)
{
    switch (tone) {
    case Tone::connected:
        //: The state chip, in capitals.
        return QCoreApplication::translate("ConnectionState", "CONNECTED");
    case Tone::connecting:
        return QCoreApplication::translate("ConnectionState", "CONNECTING");
    case Tone::idle:
    case Tone::blocked:
        break;
    }
    return QCoreApplication::translate("ConnectionState", "DISCONNECTED");
}

// Starts from the tone so that it agrees with chipLabel(): a disconnecting state has become idle
// by then and gives "Disconnected", though name() would say "Disconnecting".
QString chipName(Tone tone)
{
    switch (tone) {
    case Tone::connected:
        return name(VPNState::connected);
    case Tone::connecting:
        return name(VPNState::connecting);
    case Tone::idle:
    case Tone::blocked:
        break;
    }
    return name(VPNState::disconnected);
}

QString actionLabel(VPNState state)
{
    switch (state) {
    case VPNState::connected:
        return QCoreApplication::translate("ConnectionState", "Disconnect");
    case VPNState::connecting:
        return QCoreApplication::translate("ConnectionState", "Connecting...");
    case VPNState::disconnecting:
        return QCoreApplication::translate("ConnectionState", "Disconnecting...");
    case VPNState::disconnected:
    case VPNState::error:
        break;
    }
    // After an error the offer is the same as when disconnected.
    return QCoreApplication::translate("ConnectionState", "Connect");
}

QString announcement(VPNState state, const QString &location)
{
    // Without this check a connected state with no selected server would read "Connected to " with
    // nothing after it.
    if (location.isEmpty())
        return name(state);
    switch (state) {
    case VPNState::connected:
        return QCoreApplication::translate("ConnectionState", "Connected to %1").arg(location);
    case VPNState::connecting:
        return QCoreApplication::translate("ConnectionState", "Connecting to %1").arg(location);
    case VPNState::disconnecting:
    case VPNState::disconnected:
    case VPNState::error:
        break;
    }
    // The location is dropped on the way down, and name() runs with its default flag, so the kill
    // switch is not mentioned.
    return name(state);
}

} // namespace tavrine::connection_presentation
