import QtQuick
import Tavrine

// A short label in green capitals on a pale green tint: "THIS" on this machine's device row,
// "WILL RECONNECT" in the location picker.
Rectangle {
    id: badge

    property alias text: label.text
    property int fontWeight: Font.Bold
    // The room around the label: in all across, and in all down.
    property real horizontalPadding: 10
    property real verticalPadding: 4

    width: label.implicitWidth + horizontalPadding
    height: label.implicitHeight + verticalPadding
    radius: Theme.radiusSmall
    color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.1)

    Text {
        id: label
        anchors.centerIn: parent
        color: Theme.green
        font.family: Theme.monoFamily
        font.pixelSize: 9
        font.weight: badge.fontWeight
        font.letterSpacing: 1
    }
}
