import QtQuick
import Tavrine

// The title of the devices page's dialogs: Archivo bold, where AppDialog sets Public Sans.
// Bind `text` to the dialog's title.
Text {
    visible: text.length > 0
    leftPadding: 24
    rightPadding: 24
    topPadding: 24
    wrapMode: Text.Wrap
    color: Theme.ink
    font.family: Theme.displayFamily
    font.pixelSize: Theme.dialogTitleSize
    font.weight: Font.Bold
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
