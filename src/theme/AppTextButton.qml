import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// The quiet button of dialogs and inline actions: an accent-blue Public Sans label, no
// border; a tint shows on hover and press.
Button {
    id: control

    property color labelColor: Theme.accent

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    font.family: Theme.sansFamily
    font.pixelSize: Theme.textButtonLabelSize
    font.weight: Theme.textButtonLabelWeight
    hoverEnabled: true
    flat: true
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

    background: Item {
        implicitWidth: 48
        implicitHeight: Theme.buttonHeight

        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusSmall
            color: control.labelColor
            opacity: control.down ? 0.12 : control.hovered ? 0.06 : 0
        }
        FocusRing { shown: control.visualFocus }
    }
}
