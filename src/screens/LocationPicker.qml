pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavrine

// The Connect tab's location picker: a draggable sheet (opens at 0.6 of the window, drags
// between 0.3 and 0.85) listing every location. It shows the controller as it was when it
// opened: the list, the selected mark and the "WILL RECONNECT" badge do not follow later
// changes. A row tap closes the sheet and hands the row's location to `chosen`.
BottomSheet {
    id: picker

    property var servers: []
    property string selectedId
    property bool willReconnect: false

    signal chosen(var server)

    function openWith(currentServers, currentSelectedId, connected) {
        servers = currentServers
        selectedId = currentSelectedId
        willReconnect = connected
        open()
    }

    draggable: true
    handleVisible: true
    initialFraction: 0.6
    minFraction: 0.3
    maxFraction: 0.85
    gripHeight: topPadding + titleRowHeight

    readonly property int titleRowHeight: 40

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: picker.titleRowHeight

            Text {
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: "SWITCH LOCATION"
                color: Theme.grey
                font: Theme.captionFont
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Rectangle {
                objectName: "willReconnectBadge"
                visible: picker.willReconnect
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 6
                radius: Theme.radiusSmall
                color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.1)
                Accessible.role: Accessible.StaticText
                Accessible.name: badgeText.text

                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "WILL RECONNECT"
                    color: Theme.green
                    font.family: Theme.monoFamily
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.0
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.line
        }

        Flickable {
            id: list
            objectName: "pickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: rows.height
            interactive: picker.atMaxHeight
            boundsBehavior: Flickable.StopAtBounds

            // Keeps the row that Tab reached in view.
            function reveal(item) {
                const top = item.mapToItem(rows, 0, 0).y
                if (top < contentY)
                    contentY = top
                else if (top + item.height > contentY + height)
                    contentY = Math.min(contentHeight - height, top + item.height - height)
            }

            Column {
                id: rows
                width: list.width

                Text {
                    leftPadding: 20
                    topPadding: 16
                    bottomPadding: 8
                    text: "ALL LOCATIONS"
                    color: Theme.grey
                    font: Theme.captionFont
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Repeater {
                    model: picker.servers

                    PickerRow {
                        id: pickerRow
                        required property var modelData
                        objectName: "pickerRow_" + modelData.id
                        width: rows.width
                        server: modelData
                        selected: picker.selectedId.length > 0 && modelData.id === picker.selectedId
                        onActiveFocusChanged: if (activeFocus) list.reveal(this)
                        onClicked: {
                            picker.close()
                            picker.chosen(pickerRow.modelData)
                        }
                    }
                }
            }
        }
    }
}
