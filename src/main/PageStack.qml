import QtQuick
import QtQuick.Controls.Basic

// The window's navigation stack: the home screen at the bottom, full pages pushed over it.
// A page asks to leave with `closeRequested()`; the account page may also ask for the devices
// page. Escape and the platform's Back key close the top page (a modal dialog takes them
// first).
StackView {
    id: stack

    readonly property var _pages: ({
        account: "../screens/AccountScreen.qml",
        devices: "../screens/DevicesScreen.qml",
        terms: "../screens/TOSScreen.qml",
        privacy: "../screens/PrivacyScreen.qml"
    })

    function openPage(name) {
        const page = stack.push(Qt.resolvedUrl(stack._pages[name]), { objectName: name + "Page" })
        if (!page)
            return null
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

    Shortcut {
        // Qt 6.4's QML checker does not know QtQuick's StandardKey enumeration; the engine does.
        sequences: [StandardKey.Back, StandardKey.Cancel] // qmllint disable unqualified
        enabled: stack.depth > 1
        onActivated: stack.pop()
    }
}
