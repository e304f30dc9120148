import QtQuick
import QtQuick.Controls.Basic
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
    text: (entry.name || "") + ", " + (entry.platform || "")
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

            // The name takes what the badge leaves and is cut short only when it must be.
            Item {
                Layout.fillWidth: true
                implicitHeight: nameText.implicitHeight

                Text {
                    id: nameText
                    objectName: "deviceName"
                    width: Math.min(implicitWidth, parent.width - (thisBadge.visible ? thisBadge.width + 8 : 0))
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.entry.name || ""
                    elide: Text.ElideRight
                    color: Theme.ink
                    font.family: Theme.displayFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }

                Rectangle {
                    id: thisBadge
                    objectName: "deviceThisBadge"
                    visible: tile.current
                    x: nameText.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 10
                    height: badgeText.implicitHeight + 4
                    radius: Theme.radiusSmall
                    color: Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.1)

                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: "THIS"
                        color: Theme.green
                        font.family: Theme.monoFamily
                        font.pixelSize: 9
                        font.weight: Font.Bold
                        font.letterSpacing: 1
                    }
                }
            }

            Text {
                objectName: "devicePlatform"
                Layout.fillWidth: true
                text: (tile.entry.platform || "").toUpperCase()
                elide: Text.ElideRight
                color: Theme.grey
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
