import QtQuick
import QtQuick.Layouts
import Tavrine

// The main window's content: the three tabs, built at once and kept alive (only the selected
// one is visible, each keeps its own state and scroll position), the bottom navigation bar,
// and the notice that shows the connection controller's errors once each.
Item {
    id: home

    // 0 Connect, 1 Locations, 2 Settings. Every launch starts on Connect.
    property int tabIndex: 0
    // Breathing value of the Connect tab's state dot, 0..1: 2 s up, 2 s down, for ever.
    property real pulse: 0

    // A full page to push over the window ("account", "devices", "terms", "privacy").
    signal pageRequested(string page)

    readonly property int errorNoticeDurationMs: 3000 // long enough to read one sentence

    // The controller keeps one message; it is shown after the current frame, once, and
    // cleared at once so the next failure shows again. Several changes within one frame
    // queue one check (Qt.callLater merges them), and a message cleared before the check
    // shows nothing.
    function _scheduleErrorCheck() {
        if (VPNService.errorMessage.length > 0)
            Qt.callLater(home._showPendingError)
    }

    function _showPendingError() {
        const message = VPNService.errorMessage
        if (message.length === 0 || !home.Window.window)
            return
        errorNotice.show(message, home.errorNoticeDurationMs)
        VPNService.clearErrorMessage()
    }

    Component.onCompleted: _scheduleErrorCheck()

    Connections {
        target: VPNService
        function onChanged() { home._scheduleErrorCheck() }
    }

    SequentialAnimation on pulse {
        loops: Animation.Infinite
        running: true
        NumberAnimation { from: 0; to: 1; duration: 2000 }
        NumberAnimation { from: 1; to: 0; duration: 2000 }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            id: tabs
            objectName: "tabStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: home.tabIndex

            ConnectTab {
                objectName: "connectTab"
                pulse: home.pulse
            }
            ServersScreen {
                objectName: "serversScreen"
            }
            SettingsScreen {
                objectName: "settingsScreen"
                onPageRequested: (page) => home.pageRequested(page)
            }
        }

        NavBar {
            id: navBar
            objectName: "navBar"
            Layout.fillWidth: true
            currentIndex: home.tabIndex
            destinations: [
                { label: "Connect", icon: "power", objectName: "navConnect" },
                { label: "Locations", icon: "globe", objectName: "navLocations" },
                { label: "Settings", icon: "gear", objectName: "navSettings" }
            ]
            onActivated: (index) => home.tabIndex = index
        }
    }

    Notice {
        id: errorNotice
        objectName: "errorNotice"
        anchors.fill: parent
        // Floats just above the navigation bar.
        bottomMargin: navBar.height + 12
        z: 1
    }
}
