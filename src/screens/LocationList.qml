pragma ComponentBehavior: Bound

import QtQuick
import Tavrine

// The location picker's list: qsTr("ALL LOCATIONS") over a row per location, the selected one
// marked. The row that Tab reaches is kept in view; a tapped row hands its location id to
// `chosen`.
Flickable {
    id: list

    // The location catalogue (VPNService.locations).
    property ServerCatalogue locations: null

    signal chosen(string id)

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
            model: list.locations

            PickerRow {
                id: pickerRow
                required property string serverId
                required server
                required selected
                objectName: "pickerRow_" + serverId
                width: rows.width
                onActiveFocusChanged: if (activeFocus) list.reveal(this)
                onClicked: list.chosen(pickerRow.serverId)
            }
        }
    }
}
