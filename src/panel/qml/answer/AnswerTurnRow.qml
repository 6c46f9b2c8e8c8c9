import QtQuick
import Quorvel

// One turn of the conversation: the user's request as a bubble on the right, or an answer's
// response body (activity label while live, the segments, the action row). A turn far out of view
// lets its content go and keeps its place (see `shown`).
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

    /// The turn's content is made. Off (far out of view), the turn holds nothing but its place: its
    /// last height, until it is shown again and made anew.
    property bool shown: true

    // The content's height while it is made, and its last one once it is let go of (also while it is
    // made again, until its rows are in): letting it go or making it again moves nothing.
    implicitHeight: turnContent.item && (settled || keptHeight <= 0) ? turnContent.item.implicitHeight : keptHeight
    height: implicitHeight

    property real keptHeight: 0
    // The content made last has its rows in: its height is kept from then on.
    property bool settled: false
    // Whether the content is made. It is made again as soon as the turn is shown: its place stays the
    // kept height until its rows are in, so making it in the middle of the placement that showed it
    // moves nothing. It is let go of only after a second out of view, its layout settled, so that the
    // height kept is the one it had. A turn never measured is made once, so that its place is known.
    // Nothing here waits for a later turn of the event loop: the list may let go of this turn before
    // that, and a call left for it would then run on a turn whose scope is gone.
    property bool made: true
    onShownChanged: {
        if (shown) {
            letGo.stop()
            made = true
        } else {
            letGo.restart()
        }
    }
    Component.onCompleted: if (!shown) letGo.restart()
    // Once its rows are in, the content made again takes its place from the kept height: when its
    // own height is that one, or a moment later if it differs (the width changed meanwhile).
    function keepHeight(force) {
        if (!turnContent.item || settled)
            return
        if (!force && keptHeight > 0 && turnContent.item.implicitHeight !== keptHeight) {
            settling.restart()
            return
        }
        settling.stop()
        keptHeight = turnContent.item.implicitHeight
        settled = true
    }
    Timer {
        id: settling
        interval: 500
        onTriggered: root.keepHeight(true)
    }
    Timer {
        id: letGo
        interval: 1000
        onTriggered: {
            root.made = root.shown || root.keptHeight <= 0
            root.settled = root.settled && root.made
        }
    }

    Loader {
        id: turnContent
        width: root.width
        active: root.made
        // Once the Loader holds the content, its height is kept, or checked against the one kept.
        onLoaded: root.keepHeight()
        sourceComponent: Item {
            implicitHeight: root.turnIsUser ? bubble.height : body.implicitHeight
            onImplicitHeightChanged: {
                if (root.settled)
                    root.keptHeight = implicitHeight
                else if (implicitHeight === root.keptHeight)
                    root.keepHeight()
            }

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
    }
}
