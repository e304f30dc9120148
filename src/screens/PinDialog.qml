import QtQuick
import Tavrine

// qsTr("Set a 4-digit PIN"): one masked field of at most four characters. qsTr("OK") closes the dialog
// only while the field holds exactly four digits (`acceptable`); otherwise it stays open,
// without a message. Emits `pinEntered` with the PIN; qsTr("Cancel"), Escape or a tap outside end it
// with nothing. The field is emptied whenever the dialog opens.
AppDialog {
    id: dialog

    // What the field holds, and whether it is a PIN: the owner binds its rule to `pin`.
    readonly property alias pin: pinField.text
    property bool acceptable: false

    signal pinEntered(string pin)

    function submit() {
        if (!dialog.acceptable)
            return
        const pin = pinField.text
        pinField.clear()
        dialog.close()
        dialog.pinEntered(pin)
    }

    title: qsTr("Set a 4-digit PIN")
    onAboutToShow: pinField.clear()
    onOpened: pinField.forceActiveFocus()
    onClosed: pinField.clear()

    PinFieldGroup {
        width: parent ? parent.width : 0
        label: pinField.placeholderText

        SheetTextField {
            id: pinField
            objectName: "pinField"
            width: parent.width
            placeholderText: qsTr("PIN")
            obscured: true
            maximumLength: 4
            inputMethodHints: Qt.ImhDigitsOnly
            onAccepted: dialog.submit()
        }
    }

    actions: [
        AppTextButton {
            objectName: "pinCancel"
            text: qsTr("Cancel")
            onClicked: dialog.close()
        },
        AppTextButton {
            objectName: "pinOk"
            text: qsTr("OK")
            onClicked: dialog.submit()
        }
    ]
}
