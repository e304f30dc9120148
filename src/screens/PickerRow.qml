import QtQuick
import QtQuick.Layouts
import Tavrine

// One location in the Connect tab's picker: the code badge, the name and, at the right, a
// check on the selected location or a chevron on the others.
RowButton {
    id: row

    // A ServerConfig value.
    property var server
    property bool selected: false

    implicitHeight: 52
    leftPadding: 20
    rightPadding: 20
    fill: selected ? Theme.accentTint : "transparent"
    text: server ? server.name : ""
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.description: qsTr("Connects through this location")

    contentItem: RowLayout {
        spacing: 14

        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 28
            radius: Theme.radiusSmall
            color: row.selected ? Theme.accent : Theme.page
            border.width: 1
            border.color: row.selected ? Theme.accent : Theme.line

            Text {
                Accessible.ignored: true
                anchors.centerIn: parent
                text: row.server ? row.server.countryCode : ""
                color: row.selected ? Theme.textOnAccent : Theme.slate
                font.family: Theme.monoFamily
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 1.0
            }
        }

        Text {
            Accessible.ignored: true
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: row.text
            color: Theme.ink
            font.family: Theme.sansFamily
            font.pixelSize: 14
            font.weight: row.selected ? Font.DemiBold : Font.Medium
        }

        AppIcon {
            objectName: row.selected ? "selectedMark" : "chevronMark"
            name: row.selected ? "check-circle" : "chevron-right"
            size: 18
            color: row.selected ? Theme.accent : Theme.strongLine
        }
    }
}
