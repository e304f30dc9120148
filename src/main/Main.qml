import QtQuick
import QtQuick.Controls.Basic
import Tavrine

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Tavrine VPN"
    // Portrait, like the phone layout the design comes from.
    width: 420
    height: 820
    minimumWidth: 360
    minimumHeight: 640
    visible: true
    color: Theme.page
    // Set once the first frame is on screen (TavrineApp::show).
    property bool firstFrameShown: false
    font.family: Theme.sansFamily
    font.pixelSize: Theme.bodySize

    // A build that talks to the local sandbox backend says so on every screen.
    header: SandboxStrip {
        visible: BuildInfo.isSandbox
    }

    PageStack {
        id: pages
        objectName: "pageStack"
        anchors.fill: parent

        initialItem: HomeScreen {
            id: home
            objectName: "homeScreen"
            firstFrameShown: window.firstFrameShown
            onPageRequested: (page) => pages.openPage(page)
        }
    }

    // What a screen reader says when the connection changes, whichever page is shown.
    ConnectionAnnouncement {
        id: announcement
        vpnService: VPNService
    }
    Connections {
        target: LanguageService
        function onLanguageChanged() { announcement.retranslate() }
    }
    LiveAnnouncer {
        objectName: "connectionAnnouncer"
        text: announcement.text
    }

    WindowNotice {
        anchors.fill: parent
        // Floats just above the navigation bar on the tabs, near the bottom on a full page.
        bottomMargin: pages.depth > 1 ? 16 : Theme.navBarHeight + 1 + 12
        z: 1
    }
}
