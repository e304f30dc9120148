import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// "Sign Out" confirmation, shared by the Settings tab and the Account page. "Sign Out" runs the
// sign-out flow (a connected tunnel goes down first, then the logout starts); the dialog stays
// until then, closes, and emits `signedOut`. "Cancel", Escape or a tap outside change nothing.
// Give the buttons names for tests with `cancelObjectName` and `confirmObjectName`.
AppDialog {
    id: dialog

    property alias cancelObjectName: cancelButton.objectName
    property alias confirmObjectName: confirmButton.objectName

    // The flow has run; not emitted when the dialog's owner went away meanwhile.
    signal signedOut()

    title: qsTr("Sign Out")
    text: qsTr("You will be signed out and disconnected.")
    // While the tunnel comes down the choice has been made: the dialog stays until done.
    closePolicy: flow.running ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    SignOutFlow {
        id: flow
        accountService: AccountService
        vpnService: VPNService
        onFinished: {
            dialog.close()
            dialog.signedOut()
        }
    }

    actions: [
        AppTextButton {
            id: cancelButton
            text: qsTr("Cancel")
            labelColor: Theme.muted
            enabled: !flow.running
            onClicked: dialog.close()
        },
        RaisedButton {
            id: confirmButton
            text: qsTr("Sign Out")
            enabled: !flow.running
            onClicked: flow.run()
        }
    ]
}
