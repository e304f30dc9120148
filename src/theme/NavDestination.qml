import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// One destination of NavBar: a 64 x 32 indicator pill holding the icon, the label beneath.
AbstractButton {
    id: control

    property string iconName
    property bool selected: false

    readonly property color _tint: selected ? Theme.accent : Theme.grey

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selected: selected

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Item {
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

                FocusRing { shown: control.visualFocus; radius: height / 2 + gap }
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: control.text
                color: control._tint
                font.family: Theme.sansFamily
                font.pixelSize: Theme.navLabelSize
                font.weight: control.selected ? Theme.navLabelWeightSelected : Theme.navLabelWeight
            }
        }
    }
}
