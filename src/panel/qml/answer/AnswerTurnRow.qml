import QtQuick
import Quorvel

// One turn of the conversation: the user's request as a bubble on the right, or an answer's
// response body (activity label while live, the segments, the action row).
Item {
    id: root

    property bool turnIsUser: false
    property string turnText
    property string turnModelName
    property bool turnHasGeneratedImage: false
    property bool turnIsLast: false
    property var turnThinkingSeconds
    property var turnAnswerSeconds
    /// The running answer, still arriving.
    property bool live: false
    /// The AnswerArea (activity, follow-ups).
    property Item area

    implicitHeight: turnIsUser ? bubble.height : body.implicitHeight
    height: implicitHeight

    AnswerBlocksModel {
        id: blocks
        isUser: root.turnIsUser
        isStreaming: root.live
        text: root.turnText
    }

    // The user's request.
    Rectangle {
        id: bubble
        visible: root.turnIsUser
        anchors.right: parent.right
        width: userColumn.implicitWidth + 28
        height: root.turnIsUser ? userColumn.implicitHeight + 20 : 0
        radius: 16
        color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.1)

        Column {
            id: userColumn
            x: 14
            y: 10
            spacing: 6
            Repeater {
                model: root.turnIsUser ? blocks : null
                // Each row as wide as its text needs, up to 80 % of the row; the bubble takes the widest.
                delegate: AnswerSegmentView {
                    width: Math.min(implicitWidth, Math.max(0, root.width * 0.8 - 28))
                    isUser: true
                    area: root.area
                }
            }
        }
    }

    // The answer.
    Column {
        id: body
        visible: !root.turnIsUser
        width: root.width
        spacing: 12

        AssistantActivityLabel {
            objectName: "liveActivity"
            visible: root.live && root.area !== null
                && !(root.area.activity === "thinking" && root.turnText !== "")
            activity: root.area ? root.area.activity : "thinking"
            toolStatus: root.area ? root.area.toolStatus : ""
            size: 12
            isAnimating: visible && root.area !== null && root.area.isPanelVisible
            showsBackground: true
        }

        Column {
            id: segments
            objectName: "answerSegments"
            width: body.width
            spacing: 20
            Repeater {
                model: root.turnIsUser ? null : blocks
                delegate: AnswerSegmentView {
                    width: segments.width
                    live: root.live
                    area: root.area
                }
            }
        }

        AnswerActionRow {
            objectName: "answerActionRow"
            width: body.width
            copyModel: AnswerView.copyModel(root)
            insertModel: AnswerView.insertModel()
            text: blocks.displayText
            live: root.live
            hasGeneratedImage: root.turnHasGeneratedImage
            isLastTurn: !root.live && root.turnIsLast
            thinkingSeconds: root.turnThinkingSeconds
            answerSeconds: root.turnAnswerSeconds
            modelName: root.turnModelName
            onRefine: kind => AnswerActions.refineAnswer(root.area ? root.area.viewModel : null, kind)
        }
    }
}
