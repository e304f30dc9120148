pragma ComponentBehavior: Bound

import QtQuick
import Tavrine

// The bottom navigation bar: 64 high on white under a 1-px line, one destination per entry
// of `destinations` ({ label, icon, objectName }). The destination at `currentIndex` shows
// an accent indicator, icon and semi-bold label; the others are grey and medium. Choosing a
// destination (click, Space, Return) emits activated(index); the owner moves currentIndex.
Rectangle {
    id: bar

    property var destinations: []
    property int currentIndex: 0

    signal activated(int index)

    implicitHeight: Theme.navBarHeight + topLine.height
    color: Theme.surface
    Accessible.role: Accessible.PageTabList

    Rectangle {
        id: topLine
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.line
    }

    Row {
        anchors.top: topLine.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Repeater {
            model: bar.destinations

            NavDestination {
                required property var modelData
                required property int index

                objectName: modelData.objectName || ""
                width: bar.width / Math.max(1, bar.destinations.length)
                height: parent.height
                text: modelData.label
                iconName: modelData.icon
                selected: index === bar.currentIndex
                onClicked: bar.activated(index)
            }
        }
    }
}
