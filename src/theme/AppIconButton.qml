import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// An icon-only button with a 48 x 48 target, in the app bar's style by default (22, slate).
// Set `text` too: it is what screen readers announce.
AbstractButton {
    id: control

    property string iconName
    property color iconColor: Theme.slate
    property real iconSize: Theme.appBarIconSize

    implicitWidth: 48
    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: control.iconName
            color: control.enabled ? control.iconColor : Theme.strongLine
            size: control.iconSize
        }
    }

    background: Item {
        Rectangle {
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: width / 2
            color: control.iconColor
            opacity: control.down ? 0.12 : control.hovered ? 0.06 : 0
        }
        FocusRing {
            anchors.fill: undefined
            anchors.centerIn: parent
            width: 40 + 2 * (gap + border.width)
            height: width
            radius: width / 2
            shown: control.visualFocus
        }
    }
}
