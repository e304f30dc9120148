import QtQuick

// Remembers what had the keyboard when a sheet, dialog or page opened and gives it back when
// that closes, so a keyboard user carries on where they were (BottomSheet, AppDialog, PageStack).
//
// It gives the keyboard back only if nothing else took it meanwhile: a sheet that opens a dialog
// as it closes (Rename, Remove Device) leaves the keyboard in the dialog.
QtObject {
    property Item origin: null
    property Window window: null

    function remember(forWindow) {
        window = forWindow
        origin = forWindow ? forWindow.activeFocusItem : null
    }

    // `closing` is the item of what closes: the keyboard is still in it, or fell back to the
    // window, when nothing else has taken it.
    function restore(closing) {
        const item = origin
        origin = null
        if (!item || !item.visible || !item.enabled || !window)
            return
        const current = window.activeFocusItem
        let inClosing = false
        for (let at = current; at && closing; at = at.parent) {
            if (at === closing)
                inClosing = true
        }
        if (current && current !== window.contentItem && !inClosing)
            return
        item.forceActiveFocus(Qt.PopupFocusReason)
    }
}
