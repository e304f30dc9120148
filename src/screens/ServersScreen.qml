import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// Second tab: every location of the catalogue. For now the caption and the scrolling page.
Item {
    id: screen

    ScrollView {
        id: scroller
        objectName: "serversScroll"
        anchors.fill: parent
        contentWidth: availableWidth

        Column {
            width: scroller.availableWidth
            padding: Theme.pagePadding
            spacing: 8

            Text {
                text: "LOCATIONS"
                color: Theme.grey
                font: Theme.captionFont
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
    }
}
