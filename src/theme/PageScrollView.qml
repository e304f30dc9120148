import QtQuick
import QtQuick.Controls.Basic

// A scrolling page (the tabs, the devices list): a ScrollView whose scroll bars have names for
// screen readers (the toolkit's own have none), and which keeps what has the keyboard in view.
// Nothing here scrolls sideways.
ScrollView {
    id: view

    KeepFocusInView {
        flickable: view.contentItem as Flickable
    }

    Component.onCompleted: {
        view.ScrollBar.vertical.Accessible.name = qsTr("Scroll up and down")
        view.ScrollBar.horizontal.Accessible.name = qsTr("Scroll sideways")
    }
}
