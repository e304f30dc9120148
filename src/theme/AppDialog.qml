import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tavrine

// A modal dialog: white, radius 3, centred over a dimmed window. Escape or a tap outside
// rejects it; when it closes, the keyboard goes back to where it was before it opened. Put the buttons in `actions` (laid out at the bottom right, in order) and any
// extra content as children:
//   AppDialog { title: "Sign Out"; text: "..."; actions: [AppTextButton {...}, RaisedButton {...}] }
Dialog {
    id: control

    property string text: ""
    // Of the text, as a multiple of its font size.
    property real lineHeight: 1.0
    // The title's face; a page whose dialogs carry its own display face sets these.
    property string titleFamily: Theme.sansFamily
    property int titleWeight: Font.Normal
    property alias actions: actionRow.children

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    // The toolkit's dialog widths: at least 280, at most 560, 40 clear of each window edge.
    width: Math.min(560, Math.max(280, (parent ? parent.width : 360) - 80))
    modal: true
    focus: true
    padding: 24
    topPadding: title.length > 0 ? 16 : 24
    bottomPadding: 24
    font.family: Theme.sansFamily
    font.pixelSize: Theme.dialogTextSize

    onAboutToShow: focusReturn.remember(parent ? parent.Window.window : null)
    onClosed: focusReturn.restore(contentItem ? contentItem.parent : null)

    FocusReturn {
        id: focusReturn
    }

    background: Rectangle {
        color: Theme.surface
        radius: Theme.radiusLarge
    }

    T.Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    header: Text {
        visible: control.title.length > 0
        text: control.title
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        wrapMode: Text.Wrap
        color: Theme.ink
        font.family: control.titleFamily
        font.pixelSize: Theme.dialogTitleSize
        font.weight: control.titleWeight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    contentItem: Column {
        spacing: 16

        Text {
            visible: control.text.length > 0
            width: parent.width
            text: control.text
            wrapMode: Text.Wrap
            lineHeight: control.lineHeight
            color: Theme.slate
            font: control.font
        }
    }

    footer: Item {
        visible: control.actions.length > 0
        implicitHeight: actionRow.implicitHeight + 24

        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            spacing: 8
        }
    }
}
