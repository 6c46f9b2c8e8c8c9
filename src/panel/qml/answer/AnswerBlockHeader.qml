import QtQuick
import QtQuick.Layouts
import Quorvel

// The header of a code or copyable block: its label, then Insert and Copy for the block's text.
Item {
    id: root

    property string label
    property bool labelMonospaced: false
    property int labelWeight: Font.Medium
    property string copyText
    property string insertText
    property bool isMarkdown: false

    implicitHeight: row.implicitHeight + 8 + 6

    RowLayout {
        id: row
        x: 12
        y: 8
        width: root.width - 24
        spacing: 8

        Text {
            objectName: "blockLabel"
            text: root.label
            font.family: root.labelMonospaced ? Theme.monoFontFamily : Theme.fontFamily
            font.preferShaping: !root.labelMonospaced
            font.pointSize: Theme.textSize(11)
            font.weight: root.labelWeight
            color: Qt.rgba(1, 1, 1, 0.42)
            Layout.alignment: Qt.AlignVCenter
        }
        Item { Layout.fillWidth: true }
        AnswerInsertButton {
            model: AnswerView.insertModel()
            insertText: root.insertText
            isMarkdown: root.isMarkdown
            Layout.alignment: Qt.AlignVCenter
        }
        AnswerCopyButton {
            objectName: "blockCopyButton"
            model: AnswerView.copyModel(root)
            copyText: root.copyText
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
