import QtQuick
import QtQuick.Layouts
import Tavrine

// The main window's content: the three tabs, built at once and kept alive (only the selected
// one is visible, each keeps its own state and scroll position) and the bottom navigation bar.
// The connection controller's errors are shown by the window (WindowNotice), above
// whatever page is on top.
Item {
    id: home

    // 0 Connect, 1 Locations, 2 Settings. Every launch starts on Connect.
    property int tabIndex: 0
    // Set by the window once its first frame is on screen. That frame shows the Connect tab
    // alone, so the Locations and Settings tabs are built right after it (or at once when one
    // is asked for sooner), and then kept alive like the Connect tab.
    property bool firstFrameShown: false
    // Breathing value of the Connect tab's state dot, 0..1: 2 s up, 2 s down, for ever, in
    // step with the clock since the window was made. Only the glow of a connected state dot
    // shows it, so it moves only while that glow is on screen; when the glow comes back the
    // breathing carries on at the point the clock has reached, as if it had run all along.
    // A running animation would render a frame at every vsync. Instead the breathing takes a
    // step with each of the controller's refreshes (once a second while connected: the figures
    // change, so that frame is drawn anyway) and one step between two of them, so a connected
    // window draws two frames a second. A 7-pixel dot's glow moving by under 0.1 of opacity a
    // step reads as the same slow breath.
    readonly property real pulse: {
        const phase = home._pulsePhase % 2
        return phase <= 1 ? phase : 2 - phase
    }
    readonly property int pulsePeriodMs: 4000
    // Longer than half the refresh, so the step between refreshes never lands next to one.
    readonly property int pulseStepMs: 600
    readonly property bool pulseRunning: connectTab.glowShown
    // Rising from 0 to 1, falling from 1 to 2, and so on modulo 2.
    property real _pulsePhase: 0
    readonly property double _pulseEpochMs: Date.now()

    // A full page to push over the window ("account", "devices", "terms", "privacy").
    signal pageRequested(string page)

    function _phaseNow() {
        const intoPeriodMs = (Date.now() - home._pulseEpochMs) % home.pulsePeriodMs
        return 2 * intoPeriodMs / home.pulsePeriodMs
    }

    function _stepPulse() {
        home._pulsePhase = home._phaseNow()
    }

    onPulseRunningChanged: if (pulseRunning) _stepPulse()

    Timer {
        id: pulseStep
        interval: home.pulseStepMs
        repeat: true
        running: home.pulseRunning
        onTriggered: home._stepPulse()
    }

    // The glow steps with the figures' once-a-second refresh (and once between), so that the
    // two share their frames.
    Connections {
        target: VPNService
        enabled: home.pulseRunning
        function onStatsChanged() {
            home._stepPulse()
            pulseStep.restart()
        }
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
                id: connectTab
                objectName: "connectTab"
                pulse: home.pulse
            }
            Loader {
                active: home.firstFrameShown || home.tabIndex === 1
                sourceComponent: ServersScreen {
                    objectName: "serversScreen"
                }
            }
            Loader {
                active: home.firstFrameShown || home.tabIndex === 2
                sourceComponent: SettingsScreen {
                    objectName: "settingsScreen"
                    onPageRequested: (page) => home.pageRequested(page)
                }
            }
        }

        NavBar {
            id: navBar
            objectName: "navBar"
            Layout.fillWidth: true
            currentIndex: home.tabIndex
            destinations: [
                { label: qsTr("Connect"), icon: "power", objectName: "navConnect" },
                { label: qsTr("Locations"), icon: "globe", objectName: "navLocations" },
                { label: qsTr("Settings"), icon: "gear", objectName: "navSettings" }
            ]
            onActivated: (index) => home.tabIndex = index
        }
    }
}
