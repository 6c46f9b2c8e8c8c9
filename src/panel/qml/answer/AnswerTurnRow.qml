import QtQuick
import Quorvel

// One turn of the conversation: the user's request as a bubble on the right, or an answer's
// response body (activity label while live, the segments, the action row).
Item {
    id: root

    property bool turnIsUser: false
    property string turnText
    /// The running answer's buffer (see AnswerResponseBody.turnSource).
    property QtObject turnSource: null
    property string turnModelName
    property bool turnHasGeneratedImage: false
    property bool turnIsLast: false
    property var turnThinkingSeconds
    property var turnAnswerSeconds
    property string turnId
    property var turnRows: ({})
    property string turnError
    property bool turnErrorAsksForKey: false
    // The names of the files sent with a request.
    property var turnAttachments: []
    /// The running answer, still arriving.
    property bool live: false
    /// The AnswerArea (activity, follow-ups).
    property Item area

    implicitHeight: turnIsUser ? bubble.height : body.implicitHeight
    height: implicitHeight

    AnswerBlocksModel {
        id: userBlocks
        isUser: true
        text: root.turnIsUser ? root.turnText : ""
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
            SentAttachmentsRow {
                names: root.turnIsUser ? root.turnAttachments : []
            }
            Repeater {
                model: root.turnIsUser ? userBlocks : null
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
    AnswerResponseBody {
        id: body
        visible: !root.turnIsUser
        width: root.width
        turnText: root.turnIsUser ? "" : root.turnText
        turnSource: root.turnIsUser ? null : root.turnSource
        turnModelName: root.turnModelName
        turnHasGeneratedImage: root.turnHasGeneratedImage
        turnIsLast: root.turnIsLast
        turnThinkingSeconds: root.turnThinkingSeconds
        turnAnswerSeconds: root.turnAnswerSeconds
        turnId: root.turnId
        turnRows: root.turnRows
        turnError: root.turnError
        turnErrorAsksForKey: root.turnErrorAsksForKey
        live: root.live
        area: root.area
    }
}
