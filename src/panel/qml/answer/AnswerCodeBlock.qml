import QtQuick
import Quorvel

// A fenced code block: the language header, a hairline, and the code as written, scrolling
// sideways instead of wrapping.
Rectangle {
    id: root

    property string label
    property bool labelMonospaced: false
    property string code
    property string copyText
    property string insertText

    implicitWidth: 480
    implicitHeight: column.implicitHeight
    radius: 10
    color: Qt.rgba(0, 0, 0, 0.35)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Column {
        id: column
        width: root.width

        AnswerBlockHeader {
            width: column.width
            label: root.label
            labelMonospaced: root.labelMonospaced
            copyText: root.copyText
            insertText: root.insertText
            isMarkdown: false
        }
        Rectangle {
            width: column.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        Flickable {
            id: scroller
            width: column.width
            height: codeText.implicitHeight + 20
            contentWidth: Math.max(width, codeText.implicitWidth + 24)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            // The wheel with Shift held scrolls a long line sideways, as elsewhere on this desktop; a
            // wheel without it scrolls the answer.
            WheelHandler {
                acceptedModifiers: Qt.ShiftModifier
                enabled: scroller.contentWidth > scroller.width
                onWheel: event => {
                    const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                    scroller.contentX = Math.max(0, Math.min(scroller.contentWidth - scroller.width,
                        scroller.contentX - delta / 120 * 48))
                    event.accepted = true
                }
            }

            TextEdit {
                id: codeText
                objectName: "codeText"
                x: 12
                y: 10
                text: root.code
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.NoWrap
                color: Qt.rgba(1, 1, 1, 0.86)
                selectionColor: Qt.rgba(0.49, 0.67, 1.0, 0.35)
                font.family: Theme.monoFontFamily
                font.pointSize: Theme.textSize(12.5)
                // Code shows the characters typed: no "->" drawn as an arrow (the face's ligatures).
                font.preferShaping: false
            }
        }
    }
}
