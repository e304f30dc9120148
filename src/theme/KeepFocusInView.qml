import QtQuick

// Scrolls `flickable` so that whatever takes the keyboard inside it can be seen, with its focus
// ring: Tab moves through a long page (Settings) without leaving the focus below the edge.
QtObject {
    id: keeper

    property Flickable flickable
    // Room kept around the focused item, for its focus ring.
    property real margin: 8

    readonly property Connections _watch: Connections {
        target: keeper.flickable ? keeper.flickable.Window.window : null
        function onActiveFocusItemChanged() {
            keeper.reveal(keeper.flickable.Window.window.activeFocusItem)
        }
    }

    function reveal(item) {
        const view = keeper.flickable
        if (!item || !view || !view.visible)
            return
        let inside = item
        while (inside && inside !== view.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(view.contentItem, 0, 0).y - keeper.margin
        const bottom = top + item.height + 2 * keeper.margin
        const maxY = Math.max(0, view.contentHeight - view.height)
        if (top < view.contentY)
            view.contentY = Math.max(0, top)
        else if (bottom > view.contentY + view.height)
            view.contentY = Math.min(maxY, bottom - view.height)
    }
}
