import QtQuick
import Tavrine

// A tappable Settings row with a chevron. Destructive rows are red, accent rows have a blue
// icon.
SettingsTile {
    id: tile

    property bool isAccent: false
    property bool isDestructive: false

    tappable: true
    iconColor: isDestructive ? Theme.red : isAccent ? Theme.accent : Theme.grey
    titleColor: isDestructive ? Theme.redText : Theme.ink

    AppIcon {
        name: "chevron-right"
        size: 18
        color: Theme.strongLine
    }
}
