import QtQuick
import Tavrine

// A small circular progress spinner: a three-quarter ring turning once a second.
Item {
    id: spinner

    property color color: Theme.textOnAccent
    property real strokeWidth: 2
    readonly property int turnMs: 1000

    implicitWidth: 16
    implicitHeight: 16
    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("Working")

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.lineWidth = spinner.strokeWidth
            context.strokeStyle = spinner.color
            context.lineCap = "round"
            const r = Math.min(width, height) / 2 - spinner.strokeWidth / 2
            context.beginPath()
            context.arc(width / 2, height / 2, r, 0, 1.5 * Math.PI)
            context.stroke()
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: spinner.turnMs
            loops: Animation.Infinite
            // Turning only while it can be seen: a running animation renders a frame at every
            // tick, seen or not.
            running: spinner.visible && spinner.Window.visibility !== Window.Hidden
                     && spinner.Window.visibility !== Window.Minimized
        }
    }

    onColorChanged: ring.requestPaint()
}
