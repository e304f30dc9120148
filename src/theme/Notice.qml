import QtQuick
import Tavrine

// Host for floating transient notices: fill the area the notice may float over and call
// show(text, durationMs). The notice sits at the bottom centre on ink (or `backgroundColor`) with
// white Public Sans, radius 2, and goes away by itself. A new notice replaces the one on screen.
// The host itself takes no input, so the page under it stays usable.
Item {
    id: host

    property real bottomMargin: 16
    property real sideMargin: 16
    property real maximumWidth: 560
    // A notice that reports a failure is shown in the error colour.
    property bool failure: false
    // Longer texts are elided.
    property int maximumLines: 4
    readonly property color backgroundColor: failure ? Theme.red : Theme.ink
    readonly property bool showing: _open
    readonly property string text: label.text

    property bool _open: false

    // Emitted once per show(), with the text shown.
    signal displayed(string text)

    function show(message, durationMs) {
        label.text = message
        hideTimer.interval = durationMs > 0 ? durationMs : Theme.noticeDefaultDurationMs
        host._open = true
        hideTimer.restart()
        host.displayed(message)
    }

    // Puts `message` in place of the text on screen without giving it more time (the same notice,
    // said again in the language just chosen).
    function replaceText(message) {
        label.text = message
    }

    function hide() {
        hideTimer.stop()
        host._open = false
    }

    Timer {
        id: hideTimer
        onTriggered: host.hide()
    }

    Rectangle {
        id: bubble
        objectName: "noticeBubble"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: host.bottomMargin
        width: Math.min(host.width - 2 * host.sideMargin, host.maximumWidth)
        height: Math.max(48, label.implicitHeight + label.anchors.topMargin + label.anchors.bottomMargin)
        radius: Theme.radiusSmall
        color: host.backgroundColor
        opacity: host._open ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: Theme.shortAnimationMs }
        }

        Accessible.role: Accessible.AlertMessage
        Accessible.name: label.text

        Text {
            id: label
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: host.maximumLines
            elide: Text.ElideRight
            color: host.failure ? Theme.textOnRed : Theme.textOnInk
            font.family: Theme.sansFamily
            font.pixelSize: Theme.noticeTextSize
        }
    }
}
