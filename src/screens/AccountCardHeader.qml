import QtQuick
import QtQuick.Layouts
import Tavrine

// The head line of a card on the Account page: an accent icon and the card's title; anything
// given as a child sits at the end of the line.
RowLayout {
    id: header

    property string iconName
    property string title
    default property alias trailing: trailingRow.data

    spacing: 10

    AppIcon {
        name: header.iconName
        color: Theme.accent
        size: 20
    }

    Text {
        Layout.fillWidth: true
        text: header.title
        elide: Text.ElideRight
        color: Theme.ink
        font.family: Theme.displayFamily
        font.weight: Font.DemiBold
        font.pixelSize: 15
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Row {
        id: trailingRow
    }
}
