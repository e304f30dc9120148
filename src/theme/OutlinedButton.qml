import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// The secondary button: ink label in Archivo on no fill, a 1.5-px strong-line border,
// radius 2.
Button {
    id: control

    property color labelColor: Theme.ink
    property color borderColor: Theme.strongLine
    property real radius: Theme.radiusSmall

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Theme.buttonPaddingH
    rightPadding: Theme.buttonPaddingH
    topPadding: 0
    bottomPadding: 0
    font.family: Theme.displayFamily
    font.pixelSize: Theme.buttonLabelSize
    font.weight: Theme.buttonLabelWeight
    hoverEnabled: true
    Accessible.name: text

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        Accessible.ignored: true // the button's own name says it
        text: control.text
        font: control.font
        color: control.enabled ? control.labelColor : Theme.grey
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: Theme.buttonHeight
        radius: control.radius
        color: control.down ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.10)
             : control.hovered ? Qt.rgba(Theme.ink.r, Theme.ink.g, Theme.ink.b, 0.04)
             : "transparent"
        border.width: Theme.outlinedBorderWidth
        border.color: control.enabled ? control.borderColor : Theme.line

        FocusRing { shown: control.visualFocus }
    }
}
