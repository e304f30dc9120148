#pragma once

// The one place that turns a connection state into what a person sees and hears: the colour
// family it is shown in, its name, the chip's word in capitals, what the connect action says,
// and the sentence a screen reader announces. The Connect tab, the tray and the announcements
// read it. Colours are roles of the theme's tables (palette.h), never copies of them.

#include "models/vpn_models.h"
#include "theme/palette.h"

#include <QString>

namespace tavrine::connection_presentation {

// The colour family of a state.
enum class Tone {
    idle,       // disconnected, on the way down, or failed
    connecting,
    connected,
    blocked,    // down, and the kill switch holds the traffic (where the surface says so)
};

// `blocked`: the kill switch's block stands for a tunnel that is down.
Tone tone(VPNState state, bool blocked = false);

// The Connect tab's chip, on its card: idle is a hairline ring and a muted word. It knows no
// blocked tone (the tab says that in a sentence of its own).
ColourRole chipDotRole(Tone tone);
ColourRole chipLabelRole(Tone tone);
// The dot of the tray's icon, read on any panel: idle is a solid grey.
ColourRole trayDotRole(Tone tone);

// The state in words: "Connected", "Connecting", "Disconnecting", "Disconnected", or that the
// kill switch holds the traffic.
QString name(VPNState state, bool blocked = false);
// The chip's word, in capitals: "CONNECTED", "CONNECTING", "DISCONNECTED".
QString chipLabel(Tone tone);
// The chip's word as a screen reader says it: "Connected", "Connecting", "Disconnected".
QString chipName(Tone tone);
// What the connect button and the tray's toggle say: "Connect", "Disconnect", or what is under way.
QString actionLabel(VPNState state);
// The sentence announced when the state changes, naming the location where there is one.
QString announcement(VPNState state, const QString &location);

} // namespace tavrine::connection_presentation
