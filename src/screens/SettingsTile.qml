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
    // Whether screen readers read the row's title and subtitle as texts: not when the row itself
    // (tappable) or its switch (SwitchTile) already says them.
    property bool textsRead: !tappable
    default property alias trailing: trailingRow.data
    // The title keeps at least this much of the row (or what it needs, if less); what sits at
    // the end gets the rest and must fit into `trailingRoom` (InfoTile cuts a long value short).
    readonly property real titleShare: 0.45
    readonly property real trailingRoom: Math.max(0, availableWidth - 20 - 2 * 16
                                                  - Math.min(titleMetrics.advanceWidth, availableWidth * titleShare))

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(56, contentItem.implicitHeight + 24)
    leftPadding: 16
    rightPadding: 16
    enabled: true
    focusPolicy: tappable ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: tappable
    text: title
    // A row that cannot be pressed is no button: screen readers read its texts (and its switch)
    // instead. (Qt 6.4's controls replace any role they are given with their own once a screen
    // reader connects, so the row leaves the tree rather than claim another role.)
    Accessible.ignored: !tappable
    Accessible.description: subtitle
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
            Layout.minimumWidth: Math.min(titleMetrics.advanceWidth, tile.availableWidth * tile.titleShare)
            spacing: 2

            Text {
                Accessible.ignored: !tile.textsRead
                Accessible.name: text
                width: parent.width
                text: tile.title
                // A longer language takes a second line rather than losing words.
                wrapMode: Text.Wrap
                color: tile.titleColor
                font.family: Theme.sansFamily
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            Text {
                Accessible.ignored: !tile.textsRead
                Accessible.name: text
                visible: tile.subtitle.length > 0
                width: parent.width
                text: tile.subtitle
                wrapMode: Text.Wrap
                color: Theme.muted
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

    TextMetrics {
        id: titleMetrics
        text: tile.title
        font.family: Theme.sansFamily
        font.pixelSize: 14
        font.weight: Font.Medium
    }

    Rectangle {
        visible: tile.dividerAbove
        width: parent.width
        height: 1
        color: Theme.line
    }
}
