import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// First tab: connection state, exit location and the connect button. For now the header
// title and the scrolling page that the content will fill.
Item {
    id: tab

    // The state dot's breathing value (0..1), owned by HomeScreen so it outlives tab switches.
    property real pulse: 0

    ScrollView {
        id: scroller
        objectName: "connectScroll"
        anchors.fill: parent
        contentWidth: availableWidth

        Column {
            width: scroller.availableWidth
            padding: Theme.pagePadding
            spacing: 16

            Text {
                text: "Tavrine VPN"
                color: Theme.ink
                font: Theme.pageTitleFont
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
    }
}
