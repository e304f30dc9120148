import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Tavrine

// A modal sheet that slides up from the bottom of the window over a dimmed page: white, top
// corners radius 3, bottom corners square. Escape or a tap outside closes it, and the keyboard
// goes back to where it was before the sheet opened.
//
// Two ways to size it:
//  - fixed (default): as tall as its content, up to contentMaxFraction of the window;
//  - draggable: true: opens at initialFraction of the window height and the user drags it
//    between minFraction and maxFraction; released further than a quarter of the minimum
//    below it, it closes. A list inside should bind `interactive: sheet.atMaxHeight`, so a drag
//    first resizes the sheet and scrolls the list only once the sheet is fully up. The top
//    `gripHeight` of the sheet (its handle and header) resizes it at any height, so a sheet at
//    full height can still be dragged down.
Popup {
    id: sheet

    // What a screen reader calls the sheet (the title it shows, or what it is for).
    property string accessibleName
    property bool draggable: false
    property real initialFraction: 0.6
    property real minFraction: 0.3
    property real maxFraction: 0.85
    property real contentMaxFraction: 0.9
    // The toolkit's grab handle: 40 x 4 in line grey, 12 above and 8 below.
    property bool handleVisible: false

    // Current height as a fraction of the window (draggable sheets).
    property real fraction: initialFraction
    readonly property bool atMaxHeight: !draggable || fraction >= maxFraction - 0.001

    // 0 while hidden, 1 when fully in; the slide of the enter and exit transitions.
    property real _reveal: 0
    property real _dragStartFraction: 0
    readonly property real _windowHeight: parent ? parent.height : 0
    readonly property real _windowWidth: parent ? parent.width : 0
    readonly property real _handleSpace: handleVisible ? 12 + 4 + 8 : 0
    // From the top edge: the part of a draggable sheet that is never scrolled content.
    property real gripHeight: _handleSpace

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // A sheet may hang below the window while it slides; never push it back in.
    margins: -1
    padding: 0
    topPadding: _handleSpace

    // The toolkit caps sheets at 640 wide and centres them on wider windows.
    width: Math.min(_windowWidth, 640)
    x: Math.round((_windowWidth - width) / 2)
    height: draggable ? Math.round(_windowHeight * fraction)
                      : Math.min(implicitHeight, Math.round(_windowHeight * contentMaxFraction))
    y: _windowHeight - height * _reveal


    onAboutToShow: {
        fraction = initialFraction
        focusReturn.remember(parent ? parent.Window.window : null)
        // Set on the popup's own item once it exists: Qt 6.4 gives a plain popup no name, and
        // a Popup cannot carry Accessible itself.
        if (contentItem && contentItem.parent)
            contentItem.parent.Accessible.name = Qt.binding(() => sheet.accessibleName)
    }
    onClosed: focusReturn.restore(contentItem ? contentItem.parent : null)

    FocusReturn {
        id: focusReturn
    }

    enter: Transition {
        NumberAnimation { property: "_reveal"; from: 0; to: 1; duration: Theme.sheetAnimationMs; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "_reveal"; to: 0; duration: Theme.sheetAnimationMs; easing.type: Easing.InCubic }
    }

    NumberAnimation {
        id: settle
        target: sheet
        property: "fraction"
        duration: Theme.shortAnimationMs
        easing.type: Easing.OutCubic
    }

    T.Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    background: Item {
        objectName: "sheetBackground"
        // Square bottom corners: the rounded rectangle runs on below the clip.
        clip: true

        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -2 * radius
            radius: Theme.radiusLarge
            color: Theme.surface
        }

        Rectangle {
            visible: sheet.handleVisible
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            width: 40
            height: 4
            radius: Theme.radiusSmall
            color: Theme.line
        }

        DragHandler {
            enabled: sheet.draggable
            target: null
            xAxis.enabled: false
            // While the sheet is below its full height a drag anywhere on it resizes it, even
            // over a list; at full height the list keeps its own scrolling, and only a drag
            // that starts on the grip resizes the sheet. Taking over from items is what lets
            // the handler win against the popup, which accepts every press on the sheet.
            readonly property bool _pressOnGrip: centroid.pressPosition.y <= sheet.gripHeight
            grabPermissions: sheet.atMaxHeight && !_pressOnGrip
                ? PointerHandler.CanTakeOverFromHandlersOfDifferentType | PointerHandler.ApprovesTakeOverByAnything
                : PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType

            onActiveChanged: {
                if (active) {
                    settle.stop()
                    sheet._dragStartFraction = sheet.fraction
                    return
                }
                if (sheet.fraction < sheet.minFraction * 0.75) {
                    sheet.close()
                } else if (sheet.fraction < sheet.minFraction) {
                    settle.to = sheet.minFraction
                    settle.restart()
                }
            }
            onTranslationChanged: {
                if (!active || sheet._windowHeight <= 0)
                    return
                const wanted = sheet._dragStartFraction - translation.y / sheet._windowHeight
                sheet.fraction = Math.max(0, Math.min(sheet.maxFraction, wanted))
            }
        }
    }
}
