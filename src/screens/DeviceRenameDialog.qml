import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// Asks for another name for a device, kept on this machine only. qsTr("Save") hands the typed text
// on; the page closes the dialog once the text is acceptable. qsTr("Cancel"), Escape or a tap
// outside close it with nothing changed.
AppDialog {
    id: dialog

    property string deviceId
    property string currentName

    signal saveRequested(string id, string currentName, string text)

    function openFor(id, name) {
        deviceId = id
        currentName = name
        field.text = name
        open()
    }

    function _save() {
        dialog.saveRequested(dialog.deviceId, dialog.currentName, field.text)
    }

    title: qsTr("Rename Device")
    titleFamily: Theme.displayFamily
    titleWeight: Font.Bold

    TextField {
        id: field
        objectName: "deviceNameField"
        width: parent ? parent.width : 0
        // The field takes the keyboard as soon as the dialog shows.
        focus: true
        implicitHeight: 48
        leftPadding: 12
        rightPadding: 12
        placeholderText: qsTr("Device name")
        placeholderTextColor: Theme.muted
        color: Theme.ink
        selectionColor: Theme.accentTint
        selectedTextColor: Theme.ink
        font.family: Theme.sansFamily
        font.pixelSize: 16
        Accessible.name: placeholderText
        onAccepted: dialog._save()

        background: Rectangle {
            color: Theme.page
            radius: Theme.radiusSmall
            border.width: field.activeFocus ? 1.5 : 0
            border.color: Theme.accent
        }
    }

    actions: [
        AppTextButton {
            objectName: "deviceRenameCancel"
            text: qsTr("Cancel")
            labelColor: Theme.muted
            focusPolicy: Qt.TabFocus
            onClicked: dialog.close()
        },
        AppTextButton {
            objectName: "deviceRenameSave"
            text: qsTr("Save")
            font.weight: Font.DemiBold
            // A press leaves the keyboard in the field, which stays open on an empty name.
            focusPolicy: Qt.TabFocus
            onClicked: dialog._save()
        }
    ]
}
