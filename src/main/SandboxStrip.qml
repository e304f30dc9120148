import QtQuick
import Tavrine

// A slim strip across the top of a sandbox build's window.
Rectangle {
    objectName: "sandboxBadge"
    implicitHeight: visible ? 20 : 0
    color: Theme.amber
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Text {
        id: label
        anchors.centerIn: parent
        text: qsTr("SANDBOX BUILD \u00b7 LOCAL TEST BACKEND")
        color: Theme.textOnAmber
        font.family: Theme.monoFamily
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.5
    }
}
