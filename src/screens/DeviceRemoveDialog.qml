import QtQuick
import Tavrine

// Confirms the removal of a device from the account. Only qsTr("Remove") confirms; qsTr("Cancel"),
// Escape or a tap outside close it with no answer.
AppDialog {
    id: dialog

    property string deviceId

    signal confirmed(string id)

    function openFor(id) {
        deviceId = id
        open()
    }

    title: qsTr("Remove Device")
    titleFamily: Theme.displayFamily
    titleWeight: Font.Bold

    Text {
        objectName: "deviceRemoveText"
        width: parent ? parent.width : 0
        text: qsTr("This device will be logged out and need to re-login.")
        wrapMode: Text.Wrap
        color: Theme.muted
        font.family: Theme.sansFamily
        font.pixelSize: 14
    }

    actions: [
        AppTextButton {
            objectName: "deviceRemoveCancel"
            text: qsTr("Cancel")
            labelColor: Theme.muted
            focusPolicy: Qt.TabFocus
            onClicked: dialog.close()
        },
        RaisedButton {
            objectName: "deviceRemoveConfirm"
            text: qsTr("Remove")
            fillColor: Theme.red
            labelColor: Theme.textOnRed
            onClicked: {
                dialog.close()
                dialog.confirmed(dialog.deviceId)
            }
        }
    ]
}
