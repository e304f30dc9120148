import QtQuick
import QtQuick.Layouts
import Tavrine

// One device in the devices card: the platform icon in its square, the name (with a "THIS"
// badge on this machine's row) over the platform in capitals, and a chevron. Only other
// devices can be tapped: this machine can be neither renamed nor removed from here.
RowButton {
    id: tile

    // A row of DevicesModel.devices: id, name, platform, isCurrent.
    property var entry: ({})
    property string iconName
    readonly property bool current: entry.isCurrent === true

    enabled: !current
    text: qsTr("%1, %2").arg(entry.name || "").arg(entry.platform || "")
    Accessible.description: current ? "" : qsTr("Rename this device or remove it")
    implicitHeight: 60
    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12

    contentItem: RowLayout {
        spacing: 12

        Rectangle {
            objectName: "deviceIconBox"
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: Theme.radiusSmall
            color: tile.current ? Theme.accentTint : Theme.page
            border.width: 1
            border.color: tile.current ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3) : Theme.line

            AppIcon {
                objectName: "deviceIcon"
                anchors.centerIn: parent
                name: tile.iconName
                size: 18
                color: tile.current ? Theme.accent : Theme.grey
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            DeviceNameLine {
                Layout.fillWidth: true
                name: tile.entry.name || ""
                current: tile.current
            }

            Text {
                objectName: "devicePlatform"
                Accessible.ignored: true
                Layout.fillWidth: true
                text: (tile.entry.platform || "").toUpperCase()
                elide: Text.ElideRight
                color: Theme.muted
                font.family: Theme.monoFamily
                font.pixelSize: 10
                font.letterSpacing: 1.5
            }
        }

        AppIcon {
            objectName: "deviceChevron"
            visible: !tile.current
            name: "chevron-right"
            size: 18
            color: Theme.strongLine
        }
    }
}
