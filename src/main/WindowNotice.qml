import QtQuick
import Tavrine

// The window's notices, over whatever is on top of it (the tabs or a full page), so nothing is
// drawn under a page and cleared unseen: the connection controller's errors, once each, and
// what the account service has to tell outside its flows; both in the user's language, also
// when it changes while a notice is on screen.
//
// The controller keeps one message; it is shown after the current frame, once, and cleared at
// once so the next failure shows again. Several changes within one frame queue one check
// (Qt.callLater merges them), and a message cleared before the check shows nothing.
Notice {
    id: notice
    objectName: "errorNotice"
    // The controller's longest notice (a system without cgroup v2) in German at the narrowest
    // window.
    maximumLines: 7

    readonly property int durationMs: 3000 // long enough to read one sentence
    // A longer message stays as long as it takes to read it, at about 16 characters a second.
    readonly property int msPerCharacter: 60
    // The service's message on screen as it came, in English.
    property string _message: ""

    function _showMessage(message) {
        notice._message = message
        const text = ServiceMessages.localized(message)
        notice.show(text, Math.max(notice.durationMs, text.length * notice.msPerCharacter))
    }

    function _scheduleErrorCheck() {
        // Qt 6.4's type information declares Qt.callLater as a QJSValue property, so the QML
        // checker cannot tell it is a method and flags every call; the engine calls it as one.
        if (VPNService.errorMessage.length > 0)
            Qt.callLater(notice._showPendingError) // qmllint disable type
    }

    function _showPendingError() {
        const message = VPNService.errorMessage
        if (message.length === 0 || !notice.Window.window)
            return
        notice._showMessage(message)
        VPNService.clearErrorMessage()
    }

    Component.onCompleted: _scheduleErrorCheck()

    Connections {
        target: VPNService
        function onStateChanged() { notice._scheduleErrorCheck() }
    }

    Connections {
        target: AccountService
        function onNoticeRaised(text) { notice._showMessage(text) }
    }

    Connections {
        target: LanguageService
        function onLanguageChanged() {
            if (notice.showing)
                notice.replaceText(ServiceMessages.localized(notice._message))
        }
    }
}
