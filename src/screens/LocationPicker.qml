import QtQuick
import QtQuick.Layouts
import Tavrine

// The Connect tab's location picker: a draggable sheet (opens at 0.6 of the window, drags
// between 0.3 and 0.85) listing every location. It shows the controller as it was when it
// opened: the list, the selected mark and the qsTr("WILL RECONNECT") badge do not follow later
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
    accessibleName: qsTr("Switch Location")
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
                text: qsTr("SWITCH LOCATION")
                color: Theme.muted
                font: Theme.captionFont
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Badge {
                objectName: "willReconnectBadge"
                visible: picker.willReconnect
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("WILL RECONNECT")
                fontWeight: Font.DemiBold
                horizontalPadding: 12
                verticalPadding: 6
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.line
        }

        LocationList {
            objectName: "pickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            interactive: picker.atMaxHeight
            servers: picker.servers
            selectedId: picker.selectedId
            onChosen: (server) => {
                picker.close()
                picker.chosen(server)
            }
        }
    }
}
