import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// Third tab: connection settings, account, version, support and legal entries. For now the
// caption and the scrolling page.
Item {
    id: screen

    ScrollView {
        id: scroller
        objectName: "settingsScroll"
        anchors.fill: parent
        contentWidth: availableWidth

        Column {
            width: scroller.availableWidth
            padding: Theme.pagePadding
            spacing: 8

            Text {
                text: "SETTINGS"
                color: Theme.grey
                font: Theme.captionFont
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
    }
}
