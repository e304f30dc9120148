import QtQuick
import Tavrine

// Confirms the removal of a device from the account. Only "Remove" confirms; "Cancel",
// Escape or a tap outside close it with no answer.
AppDialog {
    id: dialog

    property string deviceId

    signal confirmed(string id)

    function openFor(id) {
        deviceId = id
        open()
    }

    title: "Remove Device"
    titleFamily: Theme.displayFamily
    titleWeight: Font.Bold

    Text {
        objectName: "deviceRemoveText"
        width: parent ? parent.width : 0
        text: "This device will be logged out and need to re-login."
        wrapMode: Text.Wrap
        color: Theme.grey
        font.family: Theme.sansFamily
        font.pixelSize: 14
    }

    actions: [
        AppTextButton {
            objectName: "deviceRemoveCancel"
            text: "Cancel"
            labelColor: Theme.grey
            focusPolicy: Qt.TabFocus
            onClicked: dialog.close()
        },
        RaisedButton {
            objectName: "deviceRemoveConfirm"
            text: "Remove"
            fillColor: Theme.red
            onClicked: {
                dialog.close()
                dialog.confirmed(dialog.deviceId)
            }
        }
    ]
}
