pragma ComponentBehavior: Bound

import QtQuick
import Tavrine

// The exit-location card: a caption strip with the selected location's name over the dot
// world map. A tap on the map only changes the selection; it never connects or reconnects.
Rectangle {
    id: card

    // The location catalogue (VPNService.locations).
    property ServerCatalogue locations: null
    property string selectedId
    property string selectedName
    property bool hasSelection: false

    signal serverTapped(string id)

    implicitHeight: strip.height + map.height + 2
    color: Theme.surface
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
            text: qsTr("EXIT NODE")
            color: Theme.muted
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
            text: card.hasSelection ? card.selectedName : qsTr("None selected")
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
        dark: Theme.dark
        locations: card.locations
        selectedId: card.selectedId
        onServerTapped: (id) => card.serverTapped(id)
        Accessible.role: Accessible.Graphic
        Accessible.name: qsTr("World map")

        // One stop per location for the keyboard and screen readers, where the location lies.
        // They take no mouse input: a tap keeps the map's own rule (the nearest site decides).
        // Together they are one Tab stop (the selected location, or the first): the arrow keys
        // move between them, as in any group of radio buttons.
        Repeater {
            id: places
            model: card.locations

            function focusAt(index) {
                const count = places.count
                const place = places.itemAt((index + count) % count)
                if (place)
                    place.forceActiveFocus(Qt.TabFocusReason)
            }

            Item {
                id: place
                required property string serverId
                required property string name
                required property real latitude
                required property real longitude
                required property int index
                readonly property point centre: map.width > 0 ? map.pointOf(latitude, longitude) : Qt.point(0, 0)
                readonly property bool selected: serverId === card.selectedId

                objectName: "mapLocation_" + serverId
                x: centre.x - width / 2
                y: centre.y - height / 2
                width: 24
                height: 24
                activeFocusOnTab: selected || (card.selectedId.length === 0 && index === 0)
                Accessible.role: Accessible.RadioButton
                Accessible.name: name
                Accessible.description: qsTr("Makes this the exit location without connecting")
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.focusable: true
                Accessible.onPressAction: card.serverTapped(place.serverId)
                Keys.onSpacePressed: card.serverTapped(place.serverId)
                Keys.onReturnPressed: card.serverTapped(place.serverId)
                Keys.onEnterPressed: card.serverTapped(place.serverId)
                Keys.onRightPressed: places.focusAt(place.index + 1)
                Keys.onDownPressed: places.focusAt(place.index + 1)
                Keys.onLeftPressed: places.focusAt(place.index - 1)
                Keys.onUpPressed: places.focusAt(place.index - 1)

                FocusRing {
                    radius: width / 2
                    shown: place.activeFocus
                }
            }
        }
    }
}
