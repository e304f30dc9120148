import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// Every theme component once, at fixed places, for pixel checks and a screenshot.
Window {
    id: root
    width: 420
    height: 720
    visible: true
    color: Theme.page

    AppBar {
        objectName: "appBar"
        width: parent.width
        title: "Account"
        backVisible: true
        AppIconButton { iconName: "close"; text: "Close" }
    }

    Column {
        x: 20
        y: 84
        spacing: 16

        RaisedButton {
            objectName: "raisedButton"
            width: 200
            height: 48
            text: "Connect"
        }
        Row {
            spacing: 12
            OutlinedButton { objectName: "outlinedButton"; text: "Cancel" }
            AppTextButton { objectName: "textButton"; text: "Not now" }
            RaisedButton { objectName: "disabledButton"; text: "Connecting..."; enabled: false }
        }
        Row {
            spacing: 24
            AppSwitch { objectName: "switchOn"; checked: true }
            AppSwitch { objectName: "switchOff"; checked: false }
            AppSwitch { objectName: "switchLabelled"; text: "Kill Switch"; checked: true }
        }
        Row {
            objectName: "iconRow"
            spacing: 12
            Repeater {
                model: ["power", "globe", "gear", "close", "chevron-right", "chevron-up-down",
                        "check-circle", "info", "arrow-back"]
                AppIcon { required property string modelData; name: modelData; color: Theme.slate; size: 24 }
            }
        }
        Text { text: "Public Sans 400 regular running text"; font.family: Theme.sansFamily; font.pixelSize: 14; color: Theme.ink }
        Text { text: "Public Sans 500 medium"; font.family: Theme.sansFamily; font.weight: Font.Medium; font.pixelSize: 14; color: Theme.ink }
        Text { text: "Archivo 700 Title"; font.family: Theme.displayFamily; font.weight: Font.Bold; font.pixelSize: 20; color: Theme.ink }
        Text { text: "JETBRAINS MONO CAPTION 0123"; font: Theme.captionFont; color: Theme.grey }
    }

    NavBar {
        objectName: "navBar"
        anchors.bottom: parent.bottom
        width: parent.width
        currentIndex: 1
        destinations: [
            { label: "Connect", icon: "power", objectName: "navA" },
            { label: "Locations", icon: "globe", objectName: "navB" },
            { label: "Settings", icon: "gear", objectName: "navC" }
        ]
    }

    Notice {
        objectName: "notice"
        anchors.fill: parent
        bottomMargin: 65 + 12
    }

    BottomSheet {
        objectName: "sheet"
        handleVisible: true

        Column {
            width: parent ? parent.width : 0
            padding: 20
            spacing: 12
            Text { text: "SWITCH LOCATION"; font: Theme.captionFont; color: Theme.grey }
            Text { text: "A sheet as tall as its content."; font: Theme.bodyFont; color: Theme.ink }
            RaisedButton { text: "Done"; width: 160 }
        }
    }

    AppDialog {
        objectName: "dialog"
        title: "Sign Out"
        text: "You will be signed out and disconnected."
        actions: [
            AppTextButton { text: "Cancel"; labelColor: Theme.grey },
            RaisedButton { text: "Sign Out" }
        ]
    }
}
