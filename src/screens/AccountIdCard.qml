import QtQuick
import QtQuick.Layouts
import Tavrine

// The account's ID, whole and in capitals, in a tinted box with a copy button, and a hint
// that the ID is what a second device signs in with.
Rectangle {
    id: card

    // Already in upper case: what is shown is exactly what is copied.
    property string accountId

    signal copyRequested()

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
            iconName: "badge"
            title: qsTr("Account ID")
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Math.max(idText.implicitHeight + 24, copyButton.implicitHeight)
            color: Theme.accentTint
            radius: Theme.radiusSmall

            Text {
                id: idText
                objectName: "accountIdText"
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.right: copyButton.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                text: card.accountId
                textFormat: Text.PlainText
                // Shown whole: an ID is copied or typed, never read in parts.
                wrapMode: Text.WrapAnywhere
                color: Theme.ink
                font.family: Theme.monoFamily
                font.weight: Font.Medium
                font.pixelSize: 16
                // A little air between characters keeps 0/O and 1/I apart when read aloud.
                font.letterSpacing: 1.5
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            AppIconButton {
                id: copyButton
                objectName: "accountCopyButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "copy"
                iconColor: Theme.accent
                iconSize: 20
                text: qsTr("Copy Account ID")
                onClicked: card.copyRequested()
            }
        }

        Text {
            Layout.fillWidth: true
            text: qsTr("Share this ID to add a second device")
            wrapMode: Text.Wrap
            color: Theme.muted
            font.family: Theme.sansFamily
            font.pixelSize: 12
        }
    }
}
