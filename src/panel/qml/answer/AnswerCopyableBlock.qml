import QtQuick
import Quorvel

// A labelled piece of text meant to be copied or inserted as it is (an e-mail draft, a prompt).
Rectangle {
    id: root

    property string label
    /// The body's AttributedText.
    property var content
    property string copyText
    property string insertText

    implicitWidth: 480
    implicitHeight: column.implicitHeight
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.045)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.1)

    Column {
        id: column
        width: root.width

        AnswerBlockHeader {
            width: column.width
            label: root.label
            labelWeight: Font.DemiBold
            copyText: root.copyText
            insertText: root.insertText
            isMarkdown: true
        }
        Rectangle {
            width: column.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        Item {
            width: column.width
            implicitHeight: bodyText.implicitHeight + 24
            AnswerStyledText {
                id: bodyText
                objectName: "copyableBody"
                x: 14
                y: 12
                width: parent.width - 28
                content: root.content
            }
        }
    }
}
