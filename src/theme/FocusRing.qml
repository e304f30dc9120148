import QtQuick
import Tavrine

// Drawn around a control while it has keyboard focus, so Tab navigation stays visible on
// the flat design. Place it inside the control's background.
Rectangle {
    property bool shown: false
    property real gap: 2

    anchors.fill: parent
    anchors.margins: -(gap + border.width)
    visible: shown
    color: "transparent"
    radius: Theme.radiusSmall + gap
    border.color: Theme.focusRing
    border.width: Theme.focusRingWidth
}
