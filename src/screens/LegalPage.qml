pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavrine

// A read-only legal document as a page: a bar with the document's name and a close cross,
// over a scrolling column of its sections and a last stretch of empty space, so the final
// section can be scrolled clear of the bottom edge.
Item {
    id: page

    property string documentTitle
    // { heading, body } maps in reading order.
    property var sections: []

    // Room after the last section.
    readonly property int endSpace: 40
    readonly property int sectionGap: 24

    signal closeRequested()

    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }

    AppBar {
        id: bar
        objectName: "legalBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: page.documentTitle
        closeVisible: true
        onCloseRequested: page.closeRequested()
    }

    Flickable {
        id: flick
        objectName: "legalScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: endSpacer.y + endSpacer.height
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar { Accessible.name: qsTr("Scroll up and down") }

        Column {
            id: sectionColumn
            objectName: "legalSections"
            x: Theme.pagePadding
            y: 8
            width: flick.width - 2 * Theme.pagePadding
            spacing: page.sectionGap

            // The documents exist in English only; readers of another language are told so.
            Rectangle {
                objectName: "legalEnglishOnlyNote"
                visible: !LanguageService.english
                width: sectionColumn.width
                height: noteText.implicitHeight + 20
                radius: Theme.radiusLarge
                color: Theme.accentTint

                Text {
                    id: noteText
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("This document is available in English only.")
                    wrapMode: Text.Wrap
                    color: Theme.ink
                    font.family: Theme.sansFamily
                    font.pixelSize: 13
                }
            }

            Repeater {
                model: page.sections

                LegalSection {
                    required property var modelData
                    required property int index
                    objectName: "legalSection_" + index
                    width: sectionColumn.width
                    heading: modelData.heading
                    body: modelData.body
                }
            }
        }

        Item {
            id: endSpacer
            objectName: "legalEndSpace"
            y: sectionColumn.y + sectionColumn.height
            width: flick.width
            height: page.endSpace
        }
    }
}
