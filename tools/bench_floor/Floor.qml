import QtQuick
import QtQuick.Controls.Basic

// Four controls in a window the size of the app's, and nothing else.
ApplicationWindow {
    width: 420
    height: 820
    visible: true
    title: "Floor"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Label { text: "A bare Qt Quick window" }
        TextField { placeholderText: "Text" }
        Switch { text: "Switch" }
        Button { text: "Button" }
    }
}
