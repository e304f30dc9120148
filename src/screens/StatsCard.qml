import QtQuick
import Tavrine

// The connection's figures while it is up: upload, download and duration, one row each,
// with full-width hairlines between them. JetBrains Mono has fixed-width figures throughout,
// so the values do not jitter as they count.
Rectangle {
    id: card

    // A ConnectionStats value.
    property var stats

    implicitHeight: rows.implicitHeight + 2
    color: Theme.white
    border.width: 1
    border.color: Theme.strongLine
    radius: Theme.radiusLarge

    component StatRow: Item {
        id: row
        property string label
        property string value
        property string valueObjectName

        width: parent ? parent.width : 0
        implicitHeight: 44
        Accessible.role: Accessible.StaticText
        Accessible.name: label + " " + value

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.right: valueText.left
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            color: Theme.grey
            font.family: Theme.monoFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            font.letterSpacing: 1.5
        }
        Text {
            id: valueText
            objectName: row.valueObjectName
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: row.value
            color: Theme.ink
            font.family: Theme.monoFamily
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }

    component Rule: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.line
    }

    Column {
        id: rows
        x: 1
        y: 1
        width: parent.width - 2

        StatRow {
            label: "UPLOAD"
            value: card.stats ? card.stats.formattedSent : ""
            valueObjectName: "statsUpload"
        }
        Rule {}
        StatRow {
            label: "DOWNLOAD"
            value: card.stats ? card.stats.formattedReceived : ""
            valueObjectName: "statsDownload"
        }
        Rule {}
        StatRow {
            label: "DURATION"
            value: card.stats ? card.stats.formattedDuration : ""
            valueObjectName: "statsDuration"
        }
    }
}
