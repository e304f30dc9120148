import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// The filled primary button: accent blue, white Archivo label, radius 2, no shadow. A screen
// may give it its own fill (the connect button turns ink while connected).
Button {
    id: control

    property color fillColor: Theme.accent
    property color labelColor: Theme.textOnPrimary
    property color disabledFillColor: Theme.grey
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

    // Return and Enter press the focused button, like Space.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        Accessible.ignored: true // the button's own name says it
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: Theme.buttonHeight
        radius: control.radius
        color: !control.enabled ? control.disabledFillColor
             : control.down ? Qt.darker(control.fillColor, 1.25)
             : control.hovered ? Qt.lighter(control.fillColor, 1.12)
             : control.fillColor

        FocusRing { shown: control.visualFocus }
    }
}
