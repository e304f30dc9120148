import QtQuick
import Tavrine

// A Settings row with a switch at its end. The row shows `isOn`; flipping the switch emits
// `toggled` with the new value, and the owner decides (the row itself is not tappable).
SettingsTile {
    id: tile

    property bool isOn: false
    property alias switchObjectName: toggle.objectName

    signal toggled(bool value)

    textsRead: false // the switch carries the title and the subtitle

    AppSwitch {
        id: toggle
        checked: tile.isOn
        Accessible.name: tile.title
        Accessible.description: tile.subtitle
        onToggled: {
            const value = checked
            // Show the owner's value, not the switch's own guess, until the owner answers.
            checked = Qt.binding(() => tile.isOn)
            tile.toggled(value)
        }
    }
}
