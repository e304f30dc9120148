import QtQuick
import Tavrine

// The name on a device row, with a qsTr("THIS") badge after it on this machine's row. The name takes
// what the badge leaves and is cut short only when it must be.
Item {
    id: line

    property string name
    property bool current: false

    implicitHeight: nameText.implicitHeight

    Text {
        id: nameText
        objectName: "deviceName"
        Accessible.ignored: true // the tile's name says it
        width: Math.min(implicitWidth, parent.width - (thisBadge.visible ? thisBadge.width + 8 : 0))
        anchors.verticalCenter: parent.verticalCenter
        text: line.name
        elide: Text.ElideRight
        color: Theme.ink
        font.family: Theme.displayFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    Badge {
        id: thisBadge
        objectName: "deviceThisBadge"
        Accessible.ignored: true
        visible: line.current
        x: nameText.width + 8
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("THIS")
    }
}
