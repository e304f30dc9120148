import QtQuick
import Tavrine

// The sign-in sheet: create an account with a new PIN, or log in with account ID and PIN, and
// connect straight after. One sheet (and one SignInSheetModel) per opening: the opener
// destroys it once it has closed, and a flow still running then completes on its own.
BottomSheet {
    id: sheet

    readonly property alias model: model

    handleVisible: true
    accessibleName: model.title
    // Rises above an on-screen keyboard. Qt 6.4's type information gives Qt.inputMethod as a
    // plain QObject, so the QML checker cannot see its keyboardRectangle; the engine can. (A cast
    // to InputMethod would please the checker but yields null at run time.)
    bottomPadding: Qt.inputMethod.keyboardRectangle.height + 24 // qmllint disable type

    SignInSheetModel {
        id: model
        accountService: AccountService
        vpnService: VPNService
        languageService: LanguageService
        onSucceeded: sheet.close()
    }

    readonly property bool loginMode: model.loginMode
    // After the fields of the new mode have become visible.
    // Qt 6.4's type information declares Qt.callLater as a QJSValue property, so the QML checker
    // cannot tell it is a method and flags every call; the engine calls it as one.
    onLoginModeChanged: if (opened) Qt.callLater(_focusFirstField) // qmllint disable type

    // Typing starts at once: the first field of the mode takes the keyboard when the sheet
    // opens and when the mode changes. Enter in the last field submits, as the button does.
    function _focusFirstField() {
        (sheet.contentItem as SignInForm).focusFirstField()
    }

    onOpened: _focusFirstField()

    contentItem: SignInForm {
        model: sheet.model
    }
}
