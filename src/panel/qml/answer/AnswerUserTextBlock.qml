import QtQuick
import Quorvel

// A text block of the user's request: a heading, paragraph, list item or quote.
Item {
    id: root

    property string kind
    property int level: 1
    property string itemIndex
    /// The block's AttributedText.
    property var content
    /// The block as typed, what a screen reader reads.
    property string rawText

    readonly property bool isList: kind === "bullet" || kind === "numbered"
    readonly property bool isQuote: kind === "quote"
    readonly property real topPadding: kind === "heading" && level === 1 ? 2 : (isQuote ? 2 : 0)

    implicitHeight: topPadding + Math.max(textItem.implicitHeight, marker.visible ? marker.implicitHeight : 0)
        + (isQuote ? 2 : 0)

    Text {
        id: marker
        visible: root.isList
        y: root.kind === "bullet" ? 1 : 2
        width: root.kind === "numbered" ? 24 : implicitWidth
        horizontalAlignment: root.kind === "numbered" ? Text.AlignRight : Text.AlignLeft
        text: root.kind === "numbered" ? root.itemIndex + "." : "•"
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(root.kind === "numbered" ? 14 : 16)
        font.weight: Font.DemiBold
        color: Qt.rgba(1, 1, 1, 0.42)
    }
    Rectangle {
        id: bar
        visible: root.isQuote
        y: 2
        width: 2
        height: textItem.implicitHeight
        radius: 1
        color: Qt.rgba(1, 1, 1, 0.18)
    }
    AnswerStyledText {
        id: textItem
        x: root.isList ? marker.width + 10 : (root.isQuote ? 14 : 0)
        y: root.topPadding
        width: root.width - x
        content: root.content
        Accessible.name: root.rawText
    }
}
