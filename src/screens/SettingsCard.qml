import QtQuick
import Tavrine

// A white card with a hairline border stacking Settings tiles; the tiles draw the dividers
// between them (SettingsTile.dividerAbove).
Rectangle {
    default property alias tiles: column.data

    implicitHeight: column.implicitHeight + 2
    color: Theme.surface
    radius: Theme.radiusLarge
    border.width: 1
    border.color: Theme.line

    Column {
        id: column
        x: 1
        y: 1
        width: parent.width - 2
    }
}
