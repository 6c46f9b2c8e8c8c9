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
                height: isUser ? bubble.height : answer.implicitHeight
                // Turns a screen or more out of view draw nothing: the renderer keeps the buffers of
                // all it has drawn at once, so drawing only what is near the view bounds what a long
                // conversation holds, also after it ends. The layout and the text stay as they are.
                readonly property bool nearView: transcript.y + y + height >= root.contentY - root.height
                    && transcript.y + y <= root.contentY + 2 * root.height
                opacity: nearView ? 1 : 0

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
