import QtQuick
import Quorvel

// The conversation in chat mode: the turns (the user's in bubbles on the right, the answers drawn
// like the compact area's, with their blocks and action rows), the answer being streamed and a
// bottom marker. It follows the bottom until the user scrolls more than 80 points away, and follows
// again once they scroll back into that band or send something new.
Flickable {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    readonly property QtObject viewModel: viewState ? viewState.viewModel : null
    readonly property real columnWidth: Math.min(680, width - 48)

    // What the answer bodies ask of their host: the running request's activity and the panel's
    // visibility (their activity labels), the view model (refine) and the selection follow-ups.
    readonly property string activity: viewState ? viewState.activityKind : "thinking"
    readonly property string toolStatus: viewState ? viewState.activityToolStatus : ""
    readonly property bool isPanelVisible: viewState ? viewState.isPanelVisible : false

    /// "Ask a follow-up about this…" filled the composer: the follow-up field takes the focus.
    signal composerFocusRequested()

    objectName: "conversationTranscript"
    clip: true
    contentWidth: width
    contentHeight: transcript.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds

    function scrollToBottom() {
        contentY = Math.max(0, contentHeight + bottomMargin - height)
    }
    // "Explain this": sent as the follow-up field's Return would send it (following the bottom again).
    function explain(selection) {
        const query = AnswerView.explainQuery(selection)
        if (query === "" || !viewModel || !viewState)
            return
        viewModel.query = query
        viewState.submitFollowUp()
    }
    // "Ask a follow-up about this…": the quoting prefix goes into the composer; nothing is sent.
    function ask(selection) {
        const query = AnswerView.askQuery(selection)
        if (query === "" || !viewModel)
            return
        viewModel.query = query
        root.composerFocusRequested()
    }
    function reportGeometry() {
        if (viewState && viewState.scrollGeometryChanged(contentHeight, height, contentY, bottomMargin))
            scrollToBottom()
    }
    function reportPhase() {
        if (viewState)
            viewState.scrollPhaseChanged(dragging ? 2 : (flicking ? 3 : 0))
    }

    onContentHeightChanged: reportGeometry()
    onHeightChanged: reportGeometry()
    onContentYChanged: reportGeometry()
    onDraggingChanged: reportPhase()
    onFlickingChanged: reportPhase()

    Connections {
        target: root.viewState
        function onScrollToBottomRequested() {
            root.scrollToBottom()
        }
    }

    TurnListModel {
        id: turnModel
        viewModel: root.viewModel
    }

    Column {
        id: transcript
        x: (root.width - width) / 2
        y: 24
        width: root.columnWidth
        spacing: 32

        Repeater {
            model: turnModel

            Item {
                id: turn
                required property bool isUser
                required property string content
                required property string modelName
                required property bool hasGeneratedImage
                required property bool isLastTurn
                required property var thinkingSeconds
                required property var answerSeconds
                required property string turnId
                required property var rows
                required property string error
                required property bool errorAsksForKey
                required property var attachments

                width: transcript.width
                // The content's height while it is made, and its last one once it is let go of (also
                // while it is made again, until its rows are in).
                height: turnContent.item && (settled || keptHeight <= 0) ? turnContent.item.implicitHeight : keptHeight
                // Turns a screen or more out of view hold only their place, their last height: the
                // renderer keeps the buffers of all it has drawn at once, and every turn made keeps its
                // rows and documents, so making only what is near the view bounds what a long
                // conversation holds, also after it ends.
                readonly property bool nearView: transcript.y + y + height >= root.contentY - root.height
                    && transcript.y + y <= root.contentY + 2 * root.height

                property real keptHeight: 0
                // The content made last has its rows in: its height is kept from then on.
                property bool settled: false
                // Whether the content is made. It is made again as soon as the turn is near the view:
                // its place stays the kept height until its rows are in, so making it in the middle of
                // the placement that moved it moves nothing. It is let go of only after a second away
                // from the view, its layout settled, so that the height kept is the one it had. A turn
                // never measured is made once, so its place is known. Nothing here waits for a later
                // turn of the event loop: the list may let go of this turn before that, and a call
                // left for it would then run on a turn whose scope is gone.
                property bool made: true
                onNearViewChanged: {
                    if (nearView) {
                        letGo.stop()
                        made = true
                    } else {
                        letGo.restart()
                    }
                }
                Component.onCompleted: if (!nearView) letGo.restart()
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
                    onTriggered: turn.keepHeight(true)
                }
                Timer {
                    id: letGo
                    interval: 1000
                    onTriggered: {
                        turn.made = turn.nearView || turn.keptHeight <= 0
                        turn.settled = turn.settled && turn.made
                    }
                }

                Loader {
                    id: turnContent
                    width: turn.width
                    active: turn.made
                    // Once the Loader holds the content, its height is kept, or checked against the one kept.
                    onLoaded: turn.keepHeight()
                    sourceComponent: Item {
                        implicitHeight: turn.isUser ? bubble.height : answer.implicitHeight
                        onImplicitHeightChanged: {
                            if (turn.settled)
                                turn.keptHeight = implicitHeight
                            else if (implicitHeight === turn.keptHeight)
                                turn.keepHeight()
                        }

                        AnswerBlocksModel {
                            id: userBlocks
                            isUser: true
                            text: turn.isUser ? turn.content : ""
                        }

                        // The user's request: a bubble at most 520 wide, on the right, 40 clear on its left.
                        Rectangle {
                            id: bubble
                            objectName: "userBubble"
                            readonly property real maxWidth: Math.max(0, Math.min(520, turn.width - 40))
                            visible: turn.isUser
                            anchors.right: parent.right
                            width: Math.min(maxWidth, userColumn.implicitWidth + 32)
                            height: turn.isUser ? userColumn.implicitHeight + 24 : 0
                            radius: 22
                            color: Qt.rgba(1, 1, 1, 0.09)

                            Column {
                                id: userColumn
                                x: 16
                                y: 12
                                spacing: 8
                                SentAttachmentsRow {
                                    names: turn.isUser ? turn.attachments : []
                                }
                                Repeater {
                                    model: turn.isUser ? userBlocks : null
                                    delegate: AnswerSegmentView {
                                        width: Math.min(implicitWidth, Math.max(0, bubble.maxWidth - 32))
                                        isUser: true
                                        area: root
                                    }
                                }
                            }
                        }

                        AnswerResponseBody {
                            id: answer
                            visible: !turn.isUser
                            width: turn.width
                            turnText: turn.isUser ? "" : turn.content
                            turnModelName: turn.modelName
                            turnHasGeneratedImage: turn.hasGeneratedImage
                            turnIsLast: turn.isLastTurn
                            turnThinkingSeconds: turn.thinkingSeconds
                            turnAnswerSeconds: turn.answerSeconds
                            turnId: turn.turnId
                            turnRows: turn.rows
                            turnError: turn.error
                            turnErrorAsksForKey: turn.errorAsksForKey
                            area: root
                        }
                    }
                }
            }
        }

        // The answer being streamed, as a temporary assistant turn.
        Loader {
            objectName: "streamingTurn"
            width: transcript.width
            active: root.viewState ? root.viewState.showsStreamingTurn : false
            visible: active
            sourceComponent: AnswerResponseBody {
                width: transcript.width
                turnSource: (root.viewModel && root.viewModel.streamingBuffer) || null
                live: root.viewModel ? root.viewModel.isStreaming : false
                area: root
            }
        }

        // The bottom marker.
        Item {
            objectName: "chatBottom"
            width: transcript.width
            height: 1
        }
    }
}
