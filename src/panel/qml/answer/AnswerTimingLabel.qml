import QtQuick
import Quorvel

// How long the model thought and answered: the full text, the compact one when only that fits
// the given width, or nothing. The tooltip names the model.
Item {
    id: root

    property var thinkingSeconds
    property var answerSeconds
    property string modelName

    readonly property string fullText: AnswerActions.timingText(thinkingSeconds, answerSeconds, false)
    readonly property string compactText: AnswerActions.timingText(thinkingSeconds, answerSeconds, true)
    readonly property real fullWidth: fullMetrics.advanceWidth
    readonly property real compactWidth: compactMetrics.advanceWidth
    readonly property string fit: AnswerActions.timingFit(fullMetrics.advanceWidth, compactMetrics.advanceWidth, width)
    readonly property string shownText: fullText.length === 0 || fit === "none" ? ""
        : (fit === "full" ? fullText : compactText)

    implicitWidth: fullMetrics.advanceWidth
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: shownText
    Accessible.ignored: shownText.length === 0

    TextMetrics {
        id: fullMetrics
        font: label.font
        text: root.fullText
    }
    TextMetrics {
        id: compactMetrics
        font: label.font
        text: root.compactText
    }
    Text {
        id: label
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.shownText
        visible: text.length > 0
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.4)
        maximumLineCount: 1
    }
    HoverHandler {
        id: hover
    }
    GlassTooltip {
        anchors.horizontalCenter: undefined
        anchors.right: parent.right
        shown: hover.hovered && root.shownText.length > 0
        text: AnswerActions.timingTooltip(root.modelName)
    }
}
