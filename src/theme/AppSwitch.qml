import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// On: a white thumb (dark on the dark page) on an accent-blue track. Off: a grey thumb on a
// line-grey track.
// Track and thumb follow the toolkit's current switch shape (a 52 x 32 pill whose thumb
// grows from 16 to 24 when on).
Switch {
    id: control

    readonly property real trackWidth: 52
    readonly property real trackHeight: 32
    readonly property real thumbOffDiameter: 16
    readonly property real thumbOnDiameter: 24
    readonly property real thumbPressedDiameter: 28

    implicitWidth: text.length > 0 ? implicitContentWidth + leftPadding + rightPadding
                                   : implicitIndicatorWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitContentHeight, implicitIndicatorHeight) + topPadding + bottomPadding
    padding: 0
    spacing: text.length > 0 ? 12 : 0
    font.family: Theme.sansFamily
    font.pixelSize: Theme.bodySize
    hoverEnabled: true
    Accessible.name: text

    // Return and Enter flip the focused switch, like Space.
    Keys.onReturnPressed: { control.toggle(); control.toggled() }
    Keys.onEnterPressed: { control.toggle(); control.toggled() }

    indicator: Rectangle {
        implicitWidth: control.trackWidth
        implicitHeight: control.trackHeight
        x: control.text.length > 0 ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? Theme.accent : Theme.line
        opacity: control.enabled ? 1 : 0.38

        // The thumb: its parent is the track.
        Rectangle {
            objectName: "thumb"
            readonly property real diameter: control.pressed ? control.thumbPressedDiameter
                                           : control.checked ? control.thumbOnDiameter
                                           : control.thumbOffDiameter
            // The thumb's centre travels between the two ends of the track.
            readonly property real centreTravel: parent.width - parent.height
            width: diameter
            height: diameter
            radius: diameter / 2
            x: parent.height / 2 + control.visualPosition * centreTravel - diameter / 2
            y: (parent.height - diameter) / 2
            color: control.checked ? Theme.textOnAccent : Theme.grey

            Behavior on x {
                enabled: !control.pressed
                NumberAnimation { duration: Theme.shortAnimationMs; easing.type: Easing.OutCubic }
            }
            Behavior on width { NumberAnimation { duration: Theme.shortAnimationMs } }
        }

        FocusRing { shown: control.visualFocus; radius: height / 2 }
    }

    contentItem: Text {
        rightPadding: control.text.length > 0 ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: Theme.ink
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        visible: control.text.length > 0
    }
}
