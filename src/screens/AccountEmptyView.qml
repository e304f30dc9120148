import QtQuick
import Tavrine

// What the Account page shows when no account is signed in on this installation.
Item {
    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.pagePadding
        spacing: 8

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "person-off"
            color: Theme.grey
            size: 56
        }

        Item { width: 1; height: 4 }

        Text {
            objectName: "accountNoAccountTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("No account")
            wrapMode: Text.Wrap
            color: Theme.ink
            font.family: Theme.displayFamily
            font.weight: Font.DemiBold
            font.pixelSize: 18
        }

        Text {
            objectName: "accountNoAccountHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Create one in Settings")
            wrapMode: Text.Wrap
            color: Theme.muted
            font.family: Theme.sansFamily
            font.pixelSize: 13
        }
    }
}
