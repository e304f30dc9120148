import QtQuick
import QtQuick.Layouts
import Tavrine

// The top bar of a pushed page: page-grey, flat (it never changes colour or gains a shadow
// when content scrolls under it), the title at the start in Archivo 20 bold ink. With
// `backVisible` a back arrow leads; with `closeVisible` a cross leads instead, for pages that
// are dismissed rather than stepped back from (set one of the two). Extra AppIconButtons given
// as children sit at the end.
Rectangle {
    id: bar

    property string title
    property bool backVisible: false
    property bool closeVisible: false
    default property alias actions: actionRow.data

    signal backRequested()
    signal closeRequested()

    implicitHeight: Theme.appBarHeight
    color: Theme.page

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.backVisible || bar.closeVisible ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4

        AppIconButton {
            objectName: "appBarBack"
            visible: bar.backVisible
            iconName: "arrow-back"
            text: qsTr("Back")
            onClicked: bar.backRequested()
        }

        AppIconButton {
            objectName: "appBarClose"
            visible: bar.closeVisible
            iconName: "close"
            text: qsTr("Close")
            onClicked: bar.closeRequested()
        }

        Text {
            Layout.fillWidth: true
            text: bar.title
            elide: Text.ElideRight
            color: Theme.ink
            font.family: Theme.displayFamily
            font.pixelSize: Theme.appBarTitleSize
            font.weight: Theme.appBarTitleWeight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Row {
            id: actionRow
            spacing: 0
        }
    }
}
