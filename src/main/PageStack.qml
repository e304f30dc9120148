import QtQuick
import QtQuick.Controls.Basic

// The window's navigation stack: the home screen at the bottom, full pages pushed over it.
// A page asks to leave with `closeRequested()`; the account page may also ask for the devices
// page. Escape and the platform's Back key close the top page (a modal dialog takes them
// first). The keyboard goes into a page when it opens, and back to what opened it when it
// closes.
StackView {
    id: stack

    readonly property var _pages: ({
        account: "../screens/AccountScreen.qml",
        devices: "../screens/DevicesScreen.qml",
        terms: "../screens/TOSScreen.qml",
        privacy: "../screens/PrivacyScreen.qml"
    })

    // What had the keyboard when each page above the home screen opened, in stack order.
    property var _openers: []

    function openPage(name) {
        const opener = stack.Window.window ? stack.Window.window.activeFocusItem : null
        const page = stack.push(Qt.resolvedUrl(stack._pages[name]), { objectName: name + "Page" })
        if (!page)
            return null
        stack._openers.push(opener)
        page.forceActiveFocus(Qt.OtherFocusReason)
        page.closeRequested.connect(() => stack.closePage(page))
        if (page.devicesRequested)
            page.devicesRequested.connect(() => stack.openPage("devices"))
        return page
    }

    // Pops `page` and whatever lies above it; a page that is already gone is left alone.
    function closePage(page) {
        if (stack.find((item) => item === page))
            stack.pop(page.StackView.index > 0 ? stack.get(page.StackView.index - 1) : null)
    }

    onDepthChanged: {
        // Pages closed: the keyboard returns to what opened the lowest of them.
        let opener = null
        while (stack._openers.length > stack.depth - 1)
            opener = stack._openers.pop()
        if (opener && opener.visible && opener.enabled)
            opener.forceActiveFocus(Qt.OtherFocusReason)
    }

    Shortcut {
        // Qt 6.4's QML checker does not know QtQuick's StandardKey enumeration; the engine does.
        sequences: [StandardKey.Back, StandardKey.Cancel] // qmllint disable unqualified
        enabled: stack.depth > 1
        onActivated: stack.pop()
    }
}
