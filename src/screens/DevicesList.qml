pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrine

// The list view of the devices page, scrolling as a whole: the count summary, the caption,
// one card with a tile per device, and the help box.
PageScrollView {
    id: list

    // The page's DevicesModel.
    property var model

    // A tile of another device was tapped; `entry` is its row of model.devices.
    signal deviceTapped(var entry)

    contentWidth: availableWidth

    Column {
        width: list.availableWidth
        padding: Theme.pagePadding
        topPadding: 8
        spacing: 12

        readonly property real innerWidth: width - leftPadding - rightPadding

        // Summary: how many of the account's device places are taken.
        Rectangle {
            objectName: "devicesSummary"
            width: parent.innerWidth
            height: 60
            color: Theme.surface
            border.width: 1
            border.color: Theme.strongLine
            radius: Theme.radiusLarge

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12

                AppIcon {
                    name: "devices"
                    size: 22
                    color: Theme.accent
                }

                Text {
                    objectName: "devicesCount"
                    Layout.fillWidth: true
                    text: list.model ? list.model.countText : ""
                    elide: Text.ElideRight
                    color: Theme.ink
                    font.family: Theme.displayFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }

                Rectangle {
                    id: remainingBadge
                    objectName: "devicesRemainingBadge"
                    readonly property color tone: list.model && list.model.atLimit ? Theme.red : Theme.green
                    implicitWidth: remainingText.implicitWidth + 16
                    implicitHeight: remainingText.implicitHeight + 8
                    radius: Theme.radiusSmall
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: remainingText.text

                    Text {
                        id: remainingText
                        objectName: "devicesRemaining"
                        anchors.centerIn: parent
                        text: list.model ? list.model.remainingText : ""
                        color: list.model && list.model.atLimit ? Theme.redText : Theme.green
                        font.family: Theme.monoFamily
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        Text {
            topPadding: 8
            text: qsTr("LINKED DEVICES")
            color: Theme.muted
            font: Theme.captionFont
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        // One tile per device with hairlines between them; an empty list leaves an empty card.
        Rectangle {
            objectName: "devicesCard"
            width: parent.innerWidth
            height: tiles.implicitHeight + 2
            color: Theme.surface
            border.width: 1
            border.color: Theme.strongLine
            radius: Theme.radiusLarge

            Column {
                id: tiles
                x: 1
                y: 1
                width: parent.width - 2

                Repeater {
                    id: tileRepeater
                    model: list.model ? list.model.devices : []

                    delegate: Column {
                        id: tileRow
                        required property var modelData
                        required property int index
                        width: tiles.width

                        DeviceTile {
                            objectName: "deviceTile" + tileRow.index
                            width: parent.width
                            entry: tileRow.modelData
                            iconName: list.model.platformIcon(tileRow.modelData.platform)
                            onClicked: list.deviceTapped(tileRow.modelData)
                        }

                        Rectangle {
                            visible: tileRow.index < tileRepeater.count - 1
                            width: parent.width
                            height: 1
                            color: Theme.line
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "devicesHelp"
            width: parent.innerWidth
            height: helpRow.implicitHeight + 28
            color: Theme.accentTint
            border.width: 1
            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
            radius: Theme.radiusLarge

            Row {
                id: helpRow
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 10

                AppIcon {
                    name: "info"
                    size: 18
                    color: Theme.accent
                }

                Text {
                    width: parent.width - 18 - parent.spacing
                    text: qsTr("Each device gets a fun name for easy identification. Tap a name to rename it. Your 16-digit Account ID is shared across all linked devices.")
                    wrapMode: Text.Wrap
                    color: Theme.ink
                    font.family: Theme.sansFamily
                    font.pixelSize: 12
                    lineHeight: 1.5
                }
            }
        }
    }
}
