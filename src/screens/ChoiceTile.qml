import QtQuick
import Tavrine

// A Settings row that shows the option chosen now at its end and opens the list of options
// (ChoiceDialog) when pressed.
SettingsTile {
    id: tile

    property string value

    tappable: true
    //: A row's name for a screen reader: its title, then the option chosen.
    Accessible.name: qsTr("%1: %2").arg(title).arg(value)
    Accessible.description: qsTr("Opens the list of choices")

    Text {
        objectName: tile.objectName + "Value"
        height: 18
        verticalAlignment: Text.AlignVCenter
        text: tile.value
        color: Theme.muted
        font.family: Theme.sansFamily
        font.pixelSize: 13
    }

    AppIcon {
        name: "chevron-right"
        size: 18
        color: Theme.strongLine
        Accessible.ignored: true
    }
}
