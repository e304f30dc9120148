pragma ComponentBehavior: Bound

import QtQuick
import Tavrine

// Second tab: every location of the catalogue in its order, the selected one tinted and
// checked. A tap selects; only while connected does it also reconnect (at once, without the
// picker's pause).
Item {
    id: screen

    readonly property ServerCatalogue locations: VPNService.locations

    PageScrollView {
        id: scroller
        objectName: "serversScroll"
        anchors.fill: parent
        contentWidth: availableWidth

        Column {
            width: scroller.availableWidth
            padding: Theme.pagePadding
            spacing: 8

            readonly property real innerWidth: width - leftPadding - rightPadding

            Text {
                text: qsTr("LOCATIONS")
                color: Theme.muted
                font: Theme.captionFont
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "locationsCount"
                bottomPadding: 8
                text: qsTr("All %n locations available", "", screen.locations.count)
                color: Theme.slate
                font.family: Theme.sansFamily
                font.pixelSize: 14
            }

            // The bordered box: rows with hairlines between them, none after the last.
            Item {
                objectName: "locationsBox"
                width: parent.innerWidth
                height: rows.height + 2

                Column {
                    id: rows
                    x: 1
                    y: 1
                    width: parent.width - 2

                    Repeater {
                        id: repeater
                        model: screen.locations

                        Column {
                            id: entry
                            required property int index
                            required property var server
                            required property string serverId
                            required property bool selected

                            width: rows.width

                            LocationRow {
                                objectName: "locationRow_" + entry.serverId
                                width: parent.width
                                server: entry.server
                                selected: entry.selected
                                onClicked: VPNService.chooseLocation(entry.serverId, VPNService.SelectAndReconnect)
                            }
                            Rectangle {
                                visible: entry.index < repeater.count - 1
                                width: parent.width
                                height: 1
                                color: Theme.line
                            }
                        }
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    radius: Theme.radiusLarge
                    border.width: 1
                    border.color: Theme.strongLine
                }
            }
        }
    }
}
