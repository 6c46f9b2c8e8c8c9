import QtQuick
import QtQuick.Layouts
import Quorvel

// The action row under answers: the latest answer with a remembered field, an older answer, a
// streaming one, and the timing label in narrower panels.
Item {
    id: root

    // The latest answer's Copy button; the other rows' buttons stay idle.
    required property CopyButtonModel copyModel
    required property CopyButtonModel idleCopyModel
    required property InsertButtonModel insertModel
    property string answer: "Use `git worktree add` to check out a second branch beside the first."

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 14

        component Caption: Text {
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(Theme.captionSize)
            color: Theme.textTertiary
        }

        Text {
            Layout.fillWidth: true
            text: root.answer
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(Theme.bodySize)
            color: Theme.textPrimary
        }
        Caption { text: "Latest answer" }
        AnswerActionRow {
            Layout.fillWidth: true
            copyModel: root.copyModel
            insertModel: root.insertModel
            text: root.answer
            isLastTurn: true
            thinkingSeconds: 3.44
            answerSeconds: 125.7
            modelName: "Sonnet"
        }
        Caption { text: "Older answer, thinking time only" }
        AnswerActionRow {
            Layout.fillWidth: true
            copyModel: root.idleCopyModel
            insertModel: root.insertModel
            text: root.answer
            thinkingSeconds: 12.4
        }
        Caption { text: "Streaming" }
        AnswerActionRow {
            Layout.fillWidth: true
            copyModel: root.idleCopyModel
            insertModel: root.insertModel
            text: root.answer
            live: true
            thinkingSeconds: 3.44
            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.color: Theme.hairline
            }
        }
        Caption { text: "Narrow panel: compact timing" }
        AnswerActionRow {
            Layout.preferredWidth: 330
            copyModel: root.idleCopyModel
            insertModel: root.insertModel
            text: root.answer
            isLastTurn: true
            thinkingSeconds: 3.44
            answerSeconds: 125.7
        }
        Caption { text: "Very narrow panel: no timing" }
        AnswerActionRow {
            Layout.preferredWidth: 250
            copyModel: root.idleCopyModel
            insertModel: root.insertModel
            text: root.answer
            isLastTurn: true
            thinkingSeconds: 3.44
            answerSeconds: 125.7
        }
        AnswerTasteBanner {
            Layout.fillWidth: true
        }
        Item { Layout.fillHeight: true }
    }
}
