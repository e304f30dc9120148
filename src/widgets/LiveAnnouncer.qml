import QtQuick

// Says `text` through a screen reader whenever it changes. Qt 6.4 has no Accessible.announce, so
// this is an alert whose name is the text: screen readers read an alert when it appears, so it
// is shown afresh with every new text. It takes no room and draws nothing.
Item {
    id: announcer

    property string text

    width: 1
    height: 1
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    onTextChanged: {
        visible = false
        visible = true
    }
}
