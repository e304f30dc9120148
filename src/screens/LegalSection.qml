import QtQuick
import Tavrine

// One section of a legal document: its heading over its plain-text body. A numbered heading
// ("1. …") is a small ink subheading; any other heading is the document's own name, large and
// blue. Nothing here is selectable or a link, and the body's bullets and blank lines show as
// written.
Column {
    id: section

    property string heading
    property string body
    readonly property bool numbered: LegalDocuments.isNumberedHeading(heading)

    // The body reads best with generous leading: 1.6 times its size.
    readonly property int bodySize: 13
    readonly property real bodyLineHeight: bodySize * 1.6

    spacing: 8

    Text {
        objectName: "legalHeading"
        width: section.width
        text: section.heading
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: section.numbered ? Theme.ink : Theme.accent
        font.family: Theme.displayFamily
        font.weight: Font.DemiBold
        font.pixelSize: section.numbered ? 14 : 20
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Text {
        objectName: "legalBody"
        width: section.width
        text: section.body
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.slate
        font.family: Theme.sansFamily
        font.pixelSize: section.bodySize
        lineHeightMode: Text.FixedHeight
        lineHeight: section.bodyLineHeight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
