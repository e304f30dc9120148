import QtQuick
import QtQuick.Layouts
import Tavrine

// The top bar of a pushed page: page-grey, flat (it never changes colour or gains a shadow
// when content scrolls under it), the title at the start in Archivo 20 bold ink. With
// `backVisible` a back arrow leads; extra AppIconButtons given as children sit at the end.
Rectangle {
    id: bar

    property string title
    property bool backVisible: false
    default property alias actions: actionRow.data

    signal backRequested()

    implicitHeight: Theme.appBarHeight
    color: Theme.page

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.backVisible ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4

        AppIconButton {
            objectName: "appBarBack"
            visible: bar.backVisible
            iconName: "arrow-back"
            text: qsTr("Back")
            onClicked: bar.backRequested()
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
