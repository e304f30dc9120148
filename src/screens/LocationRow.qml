import QtQuick
import QtQuick.Layouts
import Tavrine

// One location of the Locations tab: the country code in a 36-wide box, the name, and a check
// on the selected location or a chevron on the others; the selected row is tinted.
RowButton {
    id: row

    // A ServerConfig value.
    property var server
    property bool selected: false

    implicitHeight: 52
    leftPadding: 14
    rightPadding: 16
    fill: selected ? Theme.accentTint : "transparent"
    text: server ? server.name : ""
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.description: qsTr("Makes this the exit location; a connected tunnel moves to it")

    contentItem: RowLayout {
        spacing: 10

        Text {
            Accessible.ignored: true
            Layout.preferredWidth: 36
            text: row.server ? row.server.countryCode : ""
            color: row.selected ? Theme.accent : Theme.ink
            font.family: Theme.monoFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.letterSpacing: 1.2
        }

        Text {
            Accessible.ignored: true
            Layout.fillWidth: true
            elide: Text.ElideRight
            text: row.text
            color: Theme.ink
            font.family: Theme.sansFamily
            font.pixelSize: 14
            font.weight: Font.Medium
        }

        AppIcon {
            objectName: row.selected ? "selectedMark" : "chevronMark"
            name: row.selected ? "check-circle" : "chevron-right"
            size: 18
            color: row.selected ? Theme.accent : Theme.strongLine
        }
    }
}
