pragma ComponentBehavior: Bound

import QtQuick
import Tavrine

// The location picker's list: qsTr("ALL LOCATIONS") over a row per location, the selected one
// marked. The row that Tab reaches is kept in view; a tapped row hands its location to
// `chosen`.
Flickable {
    id: list

    property var servers: []
    property string selectedId

    signal chosen(var server)

    clip: true
    contentHeight: rows.height
    boundsBehavior: Flickable.StopAtBounds

    function reveal(item) {
        const top = item.mapToItem(rows, 0, 0).y
        if (top < contentY)
            contentY = top
        else if (top + item.height > contentY + height)
            contentY = Math.min(contentHeight - height, top + item.height - height)
    }

    Column {
        id: rows
        width: list.width

        Text {
            leftPadding: 20
            topPadding: 16
            bottomPadding: 8
            text: qsTr("ALL LOCATIONS")
            color: Theme.muted
            font: Theme.captionFont
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Repeater {
            model: list.servers

            PickerRow {
                id: pickerRow
                required property var modelData
                objectName: "pickerRow_" + modelData.id
                width: rows.width
                server: modelData
                selected: list.selectedId.length > 0 && modelData.id === list.selectedId
                onActiveFocusChanged: if (activeFocus) list.reveal(this)
                onClicked: list.chosen(pickerRow.modelData)
            }
        }
    }
}
