import QtQuick
import Tavrine

// The exit-location card: a caption strip with the selected location's name over the dot
// world map. A tap on the map only changes the selection; it never connects or reconnects.
Rectangle {
    id: card

    property var servers: []
    property string selectedId
    property string selectedName
    property bool hasSelection: false

    signal serverTapped(string id)

    implicitHeight: strip.height + map.height + 2
    color: Theme.white
    border.width: 1
    border.color: Theme.strongLine
    radius: Theme.radiusLarge

    Item {
        id: strip
        x: 1
        y: 1
        width: parent.width - 2
        height: 40

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: "EXIT NODE"
            color: Theme.grey
            font.family: Theme.monoFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            font.letterSpacing: 1.5
        }
        Text {
            objectName: "mapCardName"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width * 0.6)
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            text: card.hasSelection ? card.selectedName : "None selected"
            color: Theme.ink
            font.family: Theme.sansFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.line
        }
    }

    WorldMap {
        id: map
        objectName: "worldMap"
        x: 1
        y: strip.y + strip.height
        width: parent.width - 2
        height: 200
        bottomCornerRadius: Theme.radiusLarge
        servers: card.servers
        selectedId: card.selectedId
        onServerTapped: (id) => card.serverTapped(id)
        Accessible.role: Accessible.Graphic
        Accessible.name: "World map"
    }
}
