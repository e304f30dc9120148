import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// A whole row as one tap target: a location row, the location selector. Put the row's content
// in contentItem and its fill in `fill`. A press darkens the row for a moment (the highlight
// fades over 200 ms); Tab reaches it, Space, Return and Enter press it. Set `text`: it is what
// screen readers announce.
AbstractButton {
    id: control

    property color fill: "transparent"
    // Corner radius of the fill and the highlight, for rows that sit in a rounded box.
    property real radius: 0
    readonly property int highlightFadeMs: 200 // the toolkit's press highlight

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    background: Rectangle {
        color: control.fill
        radius: control.radius

        Rectangle {
            anchors.fill: parent
            radius: control.radius
            color: Theme.ink
            opacity: control.down ? 0.10 : control.hovered ? 0.04 : 0
            Behavior on opacity { NumberAnimation { duration: control.highlightFadeMs } }
        }
        FocusRing {
            anchors.margins: 1
            radius: control.radius
            shown: control.visualFocus
        }
    }
}
