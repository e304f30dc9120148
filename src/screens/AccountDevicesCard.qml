pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavrine

// The devices this installation knows for the account, in stored order (its own first), with
// the count against the account's limit of three.
Rectangle {
    id: card

    property var deviceIds: []
    // How many devices one account may link.
    readonly property int deviceLimit: 3

    // First 8 and last 4 characters around "...". An ID too short to lose anything that way
    // (12 characters or fewer) is shown whole.
    function shortDeviceId(id) {
        if (id.length <= 12)
            return id
        return id.slice(0, 8) + "..." + id.slice(-4)
    }

    implicitHeight: content.implicitHeight + 2 * content.anchors.margins
    color: Theme.surface
    border.width: 1
    border.color: Theme.strongLine
    radius: Theme.radiusLarge

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        AccountCardHeader {
            Layout.fillWidth: true
            iconName: "devices"
            title: qsTr("Devices")

            Rectangle {
                objectName: "accountDeviceBadge"
                readonly property string text: badgeText.text
                width: badgeText.implicitWidth + 14
                height: 22
                radius: Theme.radiusSmall
                color: Theme.accentTint

                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: card.deviceIds.length + "/" + card.deviceLimit
                    color: Theme.accent
                    font.family: Theme.monoFamily
                    font.weight: Font.Medium
                    font.pixelSize: 12
                }
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("%1 of %2 devices").arg(card.deviceIds.length).arg(card.deviceLimit)
            }
        }

        Repeater {
            model: card.deviceIds

            RowLayout {
                id: row
                required property string modelData
                required property int index
                objectName: "accountDeviceRow_" + index
                readonly property string label: index === 0 ? qsTr("This device") : qsTr("Linked device")
                readonly property string shortId: card.shortDeviceId(modelData)
                Layout.fillWidth: true
                spacing: 12
                Accessible.role: Accessible.StaticText
                //: A device row for a screen reader: "This device" or "Linked device", then its short ID.
                Accessible.name: qsTr("%1: %2").arg(label).arg(shortId)

                Rectangle {
                    implicitWidth: 32
                    implicitHeight: 32
                    radius: Theme.radiusSmall
                    color: Theme.accentTint

                    Text {
                        anchors.centerIn: parent
                        text: row.index + 1
                        color: Theme.accent
                        font.family: Theme.monoFamily
                        font.weight: Font.DemiBold
                        font.pixelSize: 13
                    }
                }

                Column {
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        width: parent.width
                        text: row.label
                        elide: Text.ElideRight
                        color: Theme.ink
                        font.family: Theme.sansFamily
                        font.weight: Font.Medium
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "accountDeviceId"
                        width: parent.width
                        text: row.shortId
                        elide: Text.ElideRight
                        color: Theme.muted
                        font.family: Theme.monoFamily
                        font.pixelSize: 11
                    }
                }
            }
        }
    }
}
