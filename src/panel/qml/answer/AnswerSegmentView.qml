import QtQuick
import Quorvel

// One row of an AnswerBlocksModel: a prose run of an answer, a framed block (code, copyable
// text, table), or a text block of the user's bubble.
Item {
    id: root

    required property string segmentKind
    required property var prose
    required property var body
    required property string blockText
    required property string plainText
    required property int headingLevel
    required property string itemIndex
    required property string languageLabel
    required property bool languageMonospaced
    required property string copyableLabel
    required property string copyText
    required property string insertText
    required property bool insertIsMarkdown
    required property int tableColumnCount
    required property var tableHeaders
    required property var tableRows
    required property int blockDepth
    required property int blockQuoteLevel
    required property var tableAlignments

    property bool isUser: false
    // The bars drawn beside the row for the quotes around it (a quote of the user's text draws its own).
    readonly property int outerQuoteBars: Math.max(0, blockQuoteLevel - (segmentKind === "quote" ? 1 : 0))
    property bool live: false
    property Item area

    // The width a user's bubble needs for this row: framed blocks take a common width, text its
    // longest line (measured apart, so the wrapped text's own size cannot feed back into it).
    implicitWidth: !isUser ? 0
        : segmentKind === "code" || segmentKind === "copyable" || segmentKind === "table" ? 480
        : Math.ceil(lineMetrics.advanceWidth) + 2
            + (segmentKind === "bullet" || segmentKind === "numbered" ? 34 : segmentKind === "quote" ? 14 : 0)
    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    height: implicitHeight

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity {
        enabled: !AccessibilitySettings.reduceMotion
        NumberAnimation { duration: 160; easing.type: Easing.OutQuad }
    }

    TextMetrics {
        id: lineMetrics
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(root.segmentKind === "heading" ? 18 : 16)
        font.weight: root.segmentKind === "heading" ? Font.DemiBold : Font.Normal
        text: root.isUser ? root.plainText.split("\n").reduce((a, b) => b.length > a.length ? b : a, "") : ""
    }

    // A framed block inside list items stands under their text; inside quotes, beside one bar per quote.
    Repeater {
        model: root.outerQuoteBars
        delegate: Rectangle {
            required property int index
            x: root.blockDepth * 18 + index * 12
            width: 2
            height: root.height
            radius: 1
            color: Qt.rgba(1, 1, 1, 0.18)
        }
    }
    Loader {
        id: loader
        x: root.blockDepth * 18 + root.outerQuoteBars * 12
        width: root.width - x
        sourceComponent: {
            switch (root.segmentKind) {
            case "prose": return proseRow
            case "code": return codeBlock
            case "copyable": return copyableBlock
            case "table": return tableBlock
            case "gap": return gapRow
            default: return userTextRow
            }
        }
    }

    Component {
        id: proseRow
        AnswerProseText {
            width: root.width
            content: root.prose
            animated: root.live && !AccessibilitySettings.reduceMotion
            onExplain: selection => { if (root.area) root.area.explain(selection) }
            onAsk: selection => { if (root.area) root.area.ask(selection) }
        }
    }
    Component {
        id: codeBlock
        AnswerCodeBlock {
            width: loader.width
            label: root.languageLabel
            labelMonospaced: root.languageMonospaced
            code: root.blockText
            copyText: root.copyText
            insertText: root.insertText
        }
    }
    Component {
        id: copyableBlock
        AnswerCopyableBlock {
            width: loader.width
            label: root.copyableLabel
            content: root.body
            copyText: root.copyText
            insertText: root.insertText
        }
    }
    Component {
        id: tableBlock
        AnswerTableBlock {
            width: loader.width
            columnCount: root.tableColumnCount
            alignments: root.tableAlignments
            headers: root.tableHeaders
            rows: root.tableRows
        }
    }
    Component {
        id: gapRow
        Item { implicitHeight: 2 }
    }
    // A heading, paragraph, list item or quote of the user's request.
    Component {
        id: userTextRow
        AnswerUserTextBlock {
            width: root.width
            kind: root.segmentKind
            level: root.headingLevel
            itemIndex: root.itemIndex
            content: root.body
            rawText: root.blockText
        }
    }
}
