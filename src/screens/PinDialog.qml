import QtQuick
import Tavrine

// "Set a 4-digit PIN": one masked field of at most four characters. "OK" closes the dialog
// only while the field holds exactly four digits (`acceptable`); otherwise it stays open,
// without a message. Emits `pinEntered` with the PIN; "Cancel", Escape or a tap outside end it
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

    title: "Set a 4-digit PIN"
    onAboutToShow: pinField.clear()
    onOpened: pinField.forceActiveFocus()
    onClosed: pinField.clear()

    SheetTextField {
        id: pinField
        objectName: "pinField"
        width: parent ? parent.width : 0
        placeholderText: "PIN"
        obscured: true
        maximumLength: 4
        inputMethodHints: Qt.ImhDigitsOnly
        onAccepted: dialog.submit()
    }

    actions: [
        AppTextButton {
            objectName: "pinCancel"
            text: "Cancel"
            onClicked: dialog.close()
        },
        AppTextButton {
            objectName: "pinOk"
            text: "OK"
            onClicked: dialog.submit()
        }
    ]
}
