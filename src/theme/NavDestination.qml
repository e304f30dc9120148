import QtQuick
import Tavrine

// One destination of NavBar: a 64 x 32 indicator pill holding the icon, the label beneath.
// A tab to screen readers (an Item, not a Control: Qt 6.4's controls replace any role they are
// given with their own when a screen reader connects). Tab reaches it; Return, Enter and Space
// choose it, as a press does.
Item {
    id: control

    property string text
    property string iconName
    property bool selected: false
    readonly property bool down: pointer.pressed
    readonly property bool hovered: pointer.containsMouse

    readonly property color _tint: selected ? Theme.accent : Theme.grey
    // The label is text: its grey is the darker one that reads on the bar.
    readonly property color _labelColour: selected ? Theme.accent : Theme.muted

    signal clicked()

    activeFocusOnTab: true
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selected: selected
    Accessible.focusable: true
    Accessible.onPressAction: control.clicked()

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    Keys.onSpacePressed: control.clicked()

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: control.clicked()
    }

    Column {
        anchors.centerIn: parent
        spacing: 4

        Rectangle {
            objectName: "indicator"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 32
            radius: height / 2
            color: control.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, Theme.navIndicatorOpacity)
                 : control.down ? Qt.rgba(Theme.grey.r, Theme.grey.g, Theme.grey.b, 0.12)
                 : control.hovered ? Qt.rgba(Theme.grey.r, Theme.grey.g, Theme.grey.b, 0.06)
                 : "transparent"

            AppIcon {
                anchors.centerIn: parent
                name: control.iconName
                size: Theme.navIconSize
                color: control._tint
            }

            FocusRing { shown: control.activeFocus; radius: height / 2 + gap }
        }

        Text {
            Accessible.ignored: true // the tab's own name says it
            anchors.horizontalCenter: parent.horizontalCenter
            text: control.text
            color: control._labelColour
            font.family: Theme.sansFamily
            font.pixelSize: Theme.navLabelSize
            font.weight: control.selected ? Theme.navLabelWeightSelected : Theme.navLabelWeight
        }
    }
}
