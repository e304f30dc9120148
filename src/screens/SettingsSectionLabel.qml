import QtQuick
import Tavrine

// A section heading of the Settings tab, in capitals; the tab's own title uses it too.
Text {
    property string label

    text: label.toUpperCase()
    color: Theme.muted
    font: Theme.captionFont
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
