import QtQuick
import QtQuick.Layouts
import Tavrine

// What can be done with another device: rename it (on this machine) or remove it from the
// account. Each button closes the sheet before it hands the request on.
BottomSheet {
    id: sheet

    // The row of DevicesModel.devices the sheet is about.
    property var entry: ({ id: "", name: "", platform: "" })

    signal renameRequested(string id, string name)
    signal removeRequested(string id)

    function openFor(device) {
        entry = device
        open()
    }

    handleVisible: true
    accessibleName: entry.name || ""
    leftPadding: 20
    rightPadding: 20
    bottomPadding: 24

    contentItem: ColumnLayout {
        spacing: 0

        Text {
            objectName: "deviceSheetName"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: sheet.entry.name || ""
            elide: Text.ElideRight
            color: Theme.ink
            font.family: Theme.displayFamily
            font.pixelSize: 18
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            objectName: "deviceSheetPlatform"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: (sheet.entry.platform || "").toUpperCase()
            elide: Text.ElideRight
            color: Theme.muted
            font.family: Theme.monoFamily
            font.pixelSize: 11
            font.letterSpacing: 1.5
        }

        OutlinedButton {
            objectName: "deviceSheetRename"
            Layout.fillWidth: true
            Layout.topMargin: 20
            implicitHeight: 44
            text: qsTr("Rename")
            onClicked: {
                const device = sheet.entry
                sheet.close()
                sheet.renameRequested(device.id, device.name)
            }
        }

        RaisedButton {
            objectName: "deviceSheetRemove"
            Layout.fillWidth: true
            Layout.topMargin: 10
            implicitHeight: 44
            text: qsTr("Remove Device")
            fillColor: Theme.red
            labelColor: Theme.textOnRed
            onClicked: {
                const device = sheet.entry
                sheet.close()
                sheet.removeRequested(device.id)
            }
        }
    }
}
