import QtQuick
import QtQuick.Layouts
import Tavrine

// The Connect tab's location picker: a draggable sheet (opens at 0.6 of the window, drags
// between 0.3 and 0.85) listing every location of the catalogue, the selected one marked. The
// qsTr("WILL RECONNECT") badge says what the connection was when it opened. A row tap closes
// the sheet and hands the row's location id to `chosen`.
BottomSheet {
    id: picker

    // The location catalogue (VPNService.locations).
    property ServerCatalogue locations: null
    property bool willReconnect: false

    signal chosen(string id)

    function openWith(connected) {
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
            locations: picker.locations
            onChosen: (id) => {
                picker.close()
                picker.chosen(id)
            }
        }
    }
}
