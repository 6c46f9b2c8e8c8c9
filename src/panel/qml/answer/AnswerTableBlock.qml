import QtQuick
import Quorvel

// A Markdown table: the header row on a light band, then each body row under a hairline; the
// cells of a row share its width, divided by vertical hairlines.
Rectangle {
    id: root

    property int columnCount: 0
    /// The header cells' AttributedText, one per column.
    property var headers: []
    /// The body rows, each a list of exactly columnCount AttributedText cells.
    property var rows: []
    /// Per column "left", "center", "right" or "" (the reading direction's start).
    property var alignments: []

    implicitWidth: 480
    implicitHeight: column.implicitHeight
    radius: 10
    color: Qt.rgba(0, 0, 0, 0.32)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.1)
    clip: true

    // One row; it sees nothing of the table but what it is given.
    component TableRow: Item {
        id: tableRow
        property int columnCount: 0
        property var cells: []
        property var alignments: []
        property bool header: false
        readonly property real cellWidth: columnCount > 0 ? (width - (columnCount - 1)) / columnCount : 0
        implicitHeight: Math.max(1, cellRow.implicitHeight)

        Rectangle {
            anchors.fill: parent
            visible: tableRow.header
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        Row {
            id: cellRow
            spacing: 1
            Repeater {
                model: tableRow.columnCount
                delegate: Item {
                    id: cell
                    required property int index
                    width: tableRow.cellWidth
                    implicitHeight: cellText.implicitHeight + (tableRow.header ? 18 : 16)
                    AnswerStyledText {
                        id: cellText
                        x: 12
                        y: tableRow.header ? 9 : 8
                        width: parent.width - 24
                        content: tableRow.cells[cell.index]
                        font.pointSize: Theme.textSize(tableRow.header ? 12 : 12.5)
                        horizontalAlignment: {
                            switch (tableRow.alignments[cell.index]) {
                            case "center": return TextEdit.AlignHCenter
                            case "right": return TextEdit.AlignRight
                            default: return TextEdit.AlignLeft
                            }
                        }
                    }
                }
            }
        }
        // The vertical hairlines between the cells, as tall as the row.
        Repeater {
            model: Math.max(0, tableRow.columnCount - 1)
            delegate: Rectangle {
                required property int index
                x: (index + 1) * tableRow.cellWidth + index
                width: 1
                height: tableRow.height
                color: Qt.rgba(1, 1, 1, 0.07)
            }
        }
    }

    Column {
        id: column
        width: root.width

        TableRow {
            objectName: "tableHeaderRow"
            width: column.width
            columnCount: root.columnCount
            cells: root.headers
            alignments: root.alignments
            header: true
        }
        Repeater {
            model: root.rows
            delegate: Column {
                id: bodyRow
                required property var modelData
                width: column.width
                Rectangle {
                    width: bodyRow.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.07)
                }
                TableRow {
                    width: bodyRow.width
                    columnCount: root.columnCount
                    cells: bodyRow.modelData
                    alignments: root.alignments
                }
            }
        }
    }
}
