import QtQuick
import QtQuick.Layouts
import Tavrine

// One row of a Settings card: icon, title (and an optional subtitle under it), and whatever
// the row holds at its end (`trailing`). Only action rows are tappable (`tappable`); they are
// keyboard reachable and announce themselves as buttons.
RowButton {
    id: tile

    property string iconName
    property color iconColor: Theme.grey
    property string title
    property color titleColor: Theme.ink
    property string subtitle
    property bool tappable: false
    // A hairline above this row, for every row but the first of its card.
    property bool dividerAbove: false
    default property alias trailing: trailingRow.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(56, contentItem.implicitHeight + 24)
    leftPadding: 16
    rightPadding: 16
    enabled: true
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: tappable
    text: title
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    // A row that is not tappable shows no press highlight.
    down: tappable ? undefined : false

    contentItem: RowLayout {
        spacing: 16

        AppIcon {
            name: tile.iconName
            size: 20
            color: tile.iconColor
        }

        Column {
            Layout.fillWidth: true
            spacing: 2

            Text {
                width: parent.width
                text: tile.title
                elide: Text.ElideRight
                color: tile.titleColor
                font.family: Theme.sansFamily
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            Text {
                visible: tile.subtitle.length > 0
                width: parent.width
                text: tile.subtitle
                elide: Text.ElideRight
                color: Theme.grey
                font.family: Theme.sansFamily
                font.pixelSize: 12
            }
        }

        // The place of trailingRow, which is declared outside contentItem so that the alias
        // above may name it, and moves in here once the row exists.
        Item {
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: trailingRow.implicitWidth
            Layout.preferredHeight: trailingRow.implicitHeight
            Component.onCompleted: trailingRow.parent = this
        }
    }

    Row {
        id: trailingRow
        spacing: 8
    }

    Rectangle {
        visible: tile.dividerAbove
        width: parent.width
        height: 1
        color: Theme.line
    }
}
