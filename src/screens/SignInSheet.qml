import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// The sign-in sheet: create an account with a new PIN, or log in with account ID and PIN, and
// connect straight after. One sheet (and one SignInSheetModel) per opening: the opener
// destroys it once it has closed, and a flow still running then completes on its own.
BottomSheet {
    id: sheet

    readonly property alias model: model
    readonly property int resizeMs: 300

    handleVisible: true
    // Rises above an on-screen keyboard.
    bottomPadding: (Qt.inputMethod as InputMethod).keyboardRectangle.height + 24

    SignInSheetModel {
        id: model
        accountService: AccountService
        vpnService: VPNService
        onSucceeded: sheet.close()
    }

    readonly property bool loginMode: model.loginMode
    // After the fields of the new mode have become visible.
    onLoginModeChanged: if (opened) Qt.callLater(_focusFirstField)

    // Typing starts at once: the first field of the mode takes the keyboard when the sheet
    // opens and when the mode changes. Enter in the last field submits, as the button does.
    function _focusFirstField() {
        (model.loginMode ? accountIdField : createPinField).forceActiveFocus()
    }

    onOpened: _focusFirstField()

    contentItem: Item {
        // Follows the column's height, easing over 300 ms when the error box or the login
        // fields come and go.
        implicitHeight: shownHeight
        property real shownHeight: column.implicitHeight
        Behavior on shownHeight { NumberAnimation { duration: sheet.resizeMs; easing.type: Easing.InOutQuad } }
        clip: true

        Column {
            id: column
            x: 24
            width: parent.width - 48
            topPadding: 8
            spacing: 12

            TavrineLogo {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 40
            }

            Item { width: 1; height: 4 }

            Text {
                objectName: "signInTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: model.title
                color: Theme.ink
                font.family: Theme.displayFamily
                font.pixelSize: 22
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "signInSubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: model.subtitle
                color: Theme.slate
                font.family: Theme.sansFamily
                font.pixelSize: 14
            }

            Item { width: 1; height: 4 }

            Rectangle {
                objectName: "signInError"
                visible: model.errorText.length > 0
                width: parent.width
                height: errorLabel.implicitHeight + 20
                radius: Theme.radiusSmall
                color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.3)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: model.errorText

                Text {
                    id: errorLabel
                    objectName: "signInErrorText"
                    anchors.centerIn: parent
                    width: parent.width - 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: model.errorText
                    color: Theme.red
                    font.family: Theme.sansFamily
                    font.pixelSize: 13
                }
            }

            SheetTextField {
                id: createPinField
                objectName: "createPinField"
                visible: !model.loginMode
                width: parent.width
                placeholderText: "4-digit PIN"
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                maximumLength: 4 // a PIN is four characters
                obscured: true
                text: model.createPin
                onTextEdited: model.createPin = text
                onAccepted: model.submit()
            }

            SheetTextField {
                id: accountIdField
                objectName: "accountIdField"
                visible: model.loginMode
                width: parent.width
                placeholderText: "Account ID"
                prefixIcon: "person"
                text: model.accountId
                onTextEdited: model.accountId = text
                onAccepted: loginPinField.forceActiveFocus()
            }

            SheetTextField {
                id: loginPinField
                objectName: "loginPinField"
                visible: model.loginMode
                width: parent.width
                placeholderText: "4-digit PIN"
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                maximumLength: 4 // a PIN is four characters
                obscured: true
                text: model.loginPin
                onTextEdited: model.loginPin = text
                onAccepted: model.submit()
            }

            RaisedButton {
                id: submit
                objectName: "signInSubmit"
                width: parent.width
                height: 48
                text: model.submitLabel
                enabled: !model.busy
                Accessible.name: model.busy ? "Working" : text
                onClicked: model.submit()

                contentItem: Item {
                    Spinner {
                        objectName: "signInSpinner"
                        anchors.centerIn: parent
                        visible: model.busy
                        width: 20
                        height: 20
                    }
                    Text {
                        anchors.fill: parent
                        visible: !model.busy
                        text: submit.text
                        font: submit.font
                        color: submit.labelColor
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                }
            }

            AppTextButton {
                objectName: "signInModeLink"
                anchors.horizontalCenter: parent.horizontalCenter
                text: model.modeLinkLabel
                onClicked: model.switchMode()
            }
        }
    }
}
