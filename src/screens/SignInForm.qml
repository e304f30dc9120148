import QtQuick
import Tavrine

// The sign-in sheet's fields, button and mode link. Its height follows the column's, easing
// over 300 ms when the error box or the login fields come and go.
Item {
    id: form

    required property SignInSheetModel model
    readonly property int resizeMs: 300

    // Gives the keyboard to the first field of the current mode.
    function focusFirstField() {
        (form.model.loginMode ? accountIdField : createPinField).forceActiveFocus()
    }

    implicitHeight: shownHeight
    property real shownHeight: column.implicitHeight
    Behavior on shownHeight { NumberAnimation { duration: form.resizeMs; easing.type: Easing.InOutQuad } }
    clip: true

    Column {
        id: column
        x: 24
        width: parent.width - 48
        topPadding: 8
        spacing: 12

        TavrineLogo {
            dark: Theme.dark
            anchors.horizontalCenter: parent.horizontalCenter
            size: 40
        }

        Item { width: 1; height: 4 }

        Text {
            objectName: "signInTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: form.model.title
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
            text: form.model.subtitle
            color: Theme.slate
            font.family: Theme.sansFamily
            font.pixelSize: 14
        }

        Item { width: 1; height: 4 }

        Rectangle {
            objectName: "signInError"
            visible: form.model.errorText.length > 0
            width: parent.width
            height: errorLabel.implicitHeight + 20
            radius: Theme.radiusSmall
            color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.08)
            border.width: 1
            border.color: Qt.rgba(Theme.red.r, Theme.red.g, Theme.red.b, 0.3)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: form.model.errorText

            Text {
                id: errorLabel
                objectName: "signInErrorText"
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: form.model.errorText
                color: Theme.redText
                font.family: Theme.sansFamily
                font.pixelSize: 13
            }
        }

        PinFieldGroup {
            visible: !form.model.loginMode
            width: parent.width
            label: createPinField.placeholderText

            SheetTextField {
                id: createPinField
                objectName: "createPinField"
                visible: !form.model.loginMode
                width: parent.width
                placeholderText: qsTr("4-digit PIN")
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                maximumLength: 4 // a PIN is four characters
                obscured: true
                text: form.model.createPin
                onTextEdited: form.model.createPin = text
                onAccepted: form.model.submit()
            }
        }

        SheetTextField {
            id: accountIdField
            objectName: "accountIdField"
            visible: form.model.loginMode
            width: parent.width
            placeholderText: qsTr("Account ID")
            prefixIcon: "person"
            text: form.model.accountId
            onTextEdited: form.model.accountId = text
            onAccepted: loginPinField.forceActiveFocus()
        }

        PinFieldGroup {
            visible: form.model.loginMode
            width: parent.width
            label: loginPinField.placeholderText

            SheetTextField {
                id: loginPinField
                objectName: "loginPinField"
                visible: form.model.loginMode
                width: parent.width
                placeholderText: qsTr("4-digit PIN")
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                maximumLength: 4 // a PIN is four characters
                obscured: true
                text: form.model.loginPin
                onTextEdited: form.model.loginPin = text
                onAccepted: form.model.submit()
            }
        }

        RaisedButton {
            id: submit
            objectName: "signInSubmit"
            width: parent.width
            height: 48
            text: form.model.submitLabel
            enabled: !form.model.busy
            Accessible.name: form.model.busy ? qsTr("Working") : text
            onClicked: form.model.submit()

            contentItem: Item {
                Spinner {
                    objectName: "signInSpinner"
                    anchors.centerIn: parent
                    visible: form.model.busy
                    width: 20
                    height: 20
                }
                Text {
                    anchors.fill: parent
                    visible: !form.model.busy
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
            text: form.model.modeLinkLabel
            onClicked: form.model.switchMode()
        }
    }
}
