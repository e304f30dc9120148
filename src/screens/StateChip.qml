import QtQuick
import Tavrine

// The live state at the top right of the Connect tab: a white chip with a hairline border,
// a 7 x 7 state dot and the state's name. While connected the dot glows, breathing with
// `pulse` between opacity 0.4 and 0.7.
Rectangle {
    id: chip

    // The dot's and the word's colours (the Connect tab's model chooses them by state), and
    // whether the dot glows.
    property color dotColor: Theme.strongLine
    property color labelColor: Theme.muted
    property bool glowing: false
    property string label
    // The state in words, as a screen reader says it.
    property string stateName
    // 0..1, from the main window's pulse animation.
    property real pulse: 0

    readonly property real glowBlurRadius: 6
    readonly property real glowOpacity: 0.4 + 0.3 * pulse
    // Whether the glow is on screen now: connected, this chip shown (its tab selected, no
    // page over it) and the window neither hidden nor minimised. The pulse need not move
    // while it is not.
    readonly property bool glowShown: glow.visible && Window.visibility !== Window.Hidden
                                      && Window.visibility !== Window.Minimized

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 12
    color: Theme.surface
    border.width: 1
    border.color: Theme.line
    radius: Theme.radiusSmall
    Accessible.role: Accessible.StaticText
    Accessible.name: stateName
    Accessible.description: qsTr("Connection state")

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 7

        Item {
            width: 7
            height: 7
            anchors.verticalCenter: parent.verticalCenter

            BlurredDisc {
                id: glow
                objectName: "stateGlow"
                anchors.centerIn: parent
                visible: chip.glowing
                color: Theme.green
                discRadius: 3.5
                // A shadow's blur radius r is a Gaussian of sigma 0.57735 r + 0.5.
                sigma: chip.glowBlurRadius * 0.57735 + 0.5
                opacity: chip.glowOpacity
            }
            Rectangle {
                objectName: "stateDot"
                anchors.fill: parent
                radius: width / 2
                color: chip.dotColor
            }
        }

        Text {
            objectName: "stateLabel"
            Accessible.ignored: true
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            color: chip.labelColor
            font.family: Theme.monoFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            font.letterSpacing: 1.5
        }
    }
}
