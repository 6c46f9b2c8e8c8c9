import QtQuick
import Quorvel

// The tappable summary of a GitHub row, issue or pull request: the title with the disclosure, then
// the lead (in its own weight and colour) and the meta line after a dot.
Column {
    id: root

    /// The section model's entry of the row.
    property var row: ({})
    property bool isExpanded: false
    property bool hovered: false
    property int leadWeight: Font.DemiBold
    property color leadColor: Qt.rgba(1, 1, 1, 0.48)
    signal toggle()

    spacing: 4
    TapHandler { onTapped: root.toggle() }

    Row {
        width: parent.width
        spacing: 6
        Text {
            objectName: "gitHubRowTitle"
            width: parent.width - 18
            text: root.row.title || ""
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(13.5)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.93)
        }
        TodoDockDisclosure { isOpen: root.isExpanded; shown: root.hovered }
    }
    Row {
        width: parent.width
        spacing: 6
        Text {
            id: lead
            visible: text.length > 0
            text: root.row.lead || ""
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            font.weight: root.leadWeight
            color: root.leadColor
        }
        TodoDockDot { visible: lead.visible }
        Text {
            width: Math.max(0, parent.width - (lead.visible ? lead.width + 12 + 6 : 0))
            text: root.row.meta || ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Qt.rgba(1, 1, 1, 0.48)
        }
    }
}
