import QtQuick
import Tavrine

// A Settings row with a fixed value at its end in the monospaced face. Not tappable.
SettingsTile {
    id: tile

    property string value
    property alias valueObjectName: valueText.objectName


    Text {
        id: valueText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        width: Math.min(implicitWidth, tile.trailingRoom)
        // Only a long value (the support address) is ever cut, never the row's title.
        elide: Text.ElideMiddle
        text: tile.value
        color: Theme.muted
        font.family: Theme.monoFamily
        font.pixelSize: 12
    }
}
