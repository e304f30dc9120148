import QtQuick
import QtQuick.Layouts
import Tavrine

// The bordered box under the map that shows the selected location and opens the location
// picker: the country code badge, "Switch Location" over the name, and an up-and-down chevron.
RowButton {
    id: selector

    property bool hasSelection: false
    property string countryCode
    property string name

    implicitHeight: 58
    padding: 12
    fill: Theme.surface
    radius: Theme.radiusLarge
    text: qsTr("Switch Location: %1").arg(hasSelection ? name : qsTr("Select a server"))
    Accessible.description: qsTr("Opens the list of locations")

    // The hairline border over the fill and the press highlight.
    Rectangle {
        parent: selector.background
        anchors.fill: parent
        color: "transparent"
        radius: Theme.radiusLarge
        border.width: 1
        border.color: Theme.strongLine
    }

    contentItem: RowLayout {
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            radius: Theme.radiusSmall
            color: Theme.accentTint

            Text {
                Accessible.ignored: true
                objectName: "selectorCode"
                anchors.centerIn: parent
                text: selector.hasSelection ? selector.countryCode : "--"
                color: Theme.accent
                font.family: Theme.monoFamily
                font.pixelSize: 12
                font.weight: Font.Bold
                font.letterSpacing: 1.0
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 3

            Text {
                Accessible.ignored: true
                text: qsTr("Switch Location")
                color: Theme.muted
                font.family: Theme.monoFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                font.letterSpacing: 1.5
            }
            Text {
                Accessible.ignored: true
                objectName: "selectorName"
                width: parent.width
                elide: Text.ElideRight
                text: selector.hasSelection ? selector.name : qsTr("Select a server")
                color: Theme.ink
                font.family: Theme.sansFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }

        AppIcon {
            name: "chevron-up-down"
            size: 20
            color: Theme.grey
        }
    }
}
