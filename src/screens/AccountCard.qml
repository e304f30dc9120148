import QtQuick
import QtQuick.Layouts
import Tavrine

// The signed-in account at the top of the Settings tab: a person in a tinted square, the
// account ID in capitals and a chevron. The whole card opens the account page.
RowButton {
    id: card

    property string accountIdCaption

    implicitHeight: 64
    padding: 12
    rightPadding: 16
    radius: Theme.radiusLarge
    fill: Theme.surface
    text: qsTr("Account %1").arg(accountIdCaption)
    Accessible.description: qsTr("Opens the account details")

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: Theme.radiusLarge
        border.width: 1
        border.color: Theme.accentTint
    }

    contentItem: RowLayout {
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: Theme.radiusSmall
            color: Theme.accentTint

            AppIcon {
                anchors.centerIn: parent
                name: "person"
                size: 22
                color: Theme.accent
            }
        }

        Text {
            Accessible.ignored: true
            objectName: "accountCardId"
            Layout.fillWidth: true
            text: card.accountIdCaption
            elide: Text.ElideRight
            color: Theme.muted
            font.family: Theme.monoFamily
            font.pixelSize: 11
            font.letterSpacing: 0.5
        }

        AppIcon {
            name: "chevron-right"
            size: 18
            color: Theme.strongLine
        }
    }
}
