import QtQuick
import Tavrine

// A Settings row with a fixed value at its end in the monospaced face. Not tappable.
SettingsTile {
    id: tile

    property string value
    property alias valueObjectName: valueText.objectName

    Accessible.name: title + ": " + value

    Text {
        id: valueText
        text: tile.value
        color: Theme.grey
        font.family: Theme.monoFamily
        font.pixelSize: 12
    }
}
