import QtQuick
import Quorvel

// The conversation under the composer: every turn, then the activity label or the live answer,
// kept scrolled to the bottom while the user follows it. viewModel is the panel's SpotlightViewModel.
Item {
    id: root

    property QtObject viewModel
    /// The panel's root view state: its scroll-state box is shared with the chat transcript.
    property QtObject viewState
    /// Whether the panel is on screen: the activity labels animate only then.
    property bool isPanelVisible: true

    /// The last accepted height of the content (0 until measured): the panel reports its own
    /// content height when this changes.
    readonly property real measuredResponseHeight: scrollModel.measuredHeight

    /// "Ask a follow-up about this…" filled the composer: the composer takes the focus.
    signal composerFocusRequested()

    readonly property bool isStreaming: viewModel ? viewModel.isStreaming : false
    readonly property bool hasStreamingText: viewModel ? viewModel.hasStreamingText : false
    readonly property bool isAwaitingAnswerText: isStreaming && !hasStreamingText
    readonly property string activity: !viewModel ? "thinking"
        : viewModel.isGeneratingImage ? "creatingImage"
        : viewModel.activeToolStatus !== "" ? "usingTool"
        : viewModel.isSearchingWeb ? "searchingWeb" : "thinking"
    readonly property string toolStatus: viewModel ? viewModel.activeToolStatus : ""

    implicitWidth: 680
    implicitHeight: scrollModel.responseHeight

    AnswerScrollModel {
        id: scrollModel
        viewState: root.viewState
        onScrollToBottomRequested: list.scrollToBottom()
    }

    TurnListModel {
        id: turnModel
        viewModel: root.viewModel
        onRowsInserted: root.turnCountChanged()
        onRowsRemoved: root.turnCountChanged()
        onModelReset: root.turnCountChanged()
    }

    function turnCountChanged() {
        const count = turnModel.rowCount()
        const last = count > 0 ? turnModel.data(turnModel.index(count - 1, 0), TurnListModel.IsUserRole) : false
        scrollModel.turnCountChanged(last === true)
    }

    // "Explain this": follow the newest content, then send on the next turn of the event loop.
    function explain(selection) {
        const query = AnswerView.explainQuery(selection)
        if (query === "" || !viewModel)
            return
        scrollModel.follow()
        viewModel.query = query
        Qt.callLater(() => {
            scrollModel.follow()
            if (root.viewModel)
                root.viewModel.send()
        })
    }

    // "Ask a follow-up about this…": the quoting prefix goes into the composer; nothing is sent.
    function ask(selection) {
        const query = AnswerView.askQuery(selection)
        if (query === "" || !viewModel)
            return
        viewModel.query = query
        root.composerFocusRequested()
    }

    Flickable {
        id: list
        objectName: "answerScroll"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        function scrollToBottom() {
            contentY = Math.max(0, contentHeight + bottomMargin - height)
        }
        function reportGeometry() {
            scrollModel.geometryChanged(contentHeight, height, contentY, bottomMargin)
        }

        onContentHeightChanged: reportGeometry()
        onHeightChanged: reportGeometry()
        onContentYChanged: reportGeometry()
        onBottomMarginChanged: reportGeometry()
        // A drag, then the movement it leaves behind (a flick or the return into bounds).
        onDraggingChanged: scrollModel.phaseChanged(dragging, moving, false)
        onMovingChanged: scrollModel.phaseChanged(dragging, moving, false)

        Item {
            id: content
            width: list.width
            // The stack and its 24-point insets: what the area measures.
            height: stack.height + 48
            onHeightChanged: scrollModel.heightMeasured(height)
            Component.onCompleted: scrollModel.heightMeasured(height)

            Column {
                id: stack
                objectName: "responseStack"
                x: 24 + Math.max(0, (content.width - 48 - width) / 2)
                y: 24
                width: Math.max(0, Math.min(680, content.width - 48))
                spacing: 32

                Repeater {
                    model: turnModel
                    delegate: AnswerTurnRow {
                        required property bool isUser
                        required property string content
                        required property string modelName
                        required property bool hasGeneratedImage
                        required property bool isLastTurn
                        required property var thinkingSeconds
                        required property var answerSeconds
                        required turnId
                        required property var rows
                        required property string error
                        required property bool errorAsksForKey
                        required property var attachments

                        width: stack.width
                        turnIsUser: isUser
                        turnText: content
                        turnModelName: modelName
                        turnHasGeneratedImage: hasGeneratedImage
                        turnIsLast: isLastTurn
                        turnThinkingSeconds: thinkingSeconds
                        turnAnswerSeconds: answerSeconds
                        turnRows: rows
                        turnError: error
                        turnErrorAsksForKey: errorAsksForKey
                        turnAttachments: attachments
                        live: false
                        area: root
                        // Turns a screen or more out of view hold only their place: a long
                        // conversation keeps the rows, documents and drawings of the few near the view.
                        shown: stack.y + y + height >= list.contentY - list.height
                            && stack.y + y <= list.contentY + 2 * list.height
                    }
                }

                AssistantActivityLabel {
                    objectName: "awaitingActivity"
                    visible: opacity > 0
                    opacity: root.isAwaitingAnswerText ? 1 : 0
                    height: visible ? Math.max(28, implicitHeight) : 0
                    activity: root.activity
                    toolStatus: root.toolStatus
                    size: 12
                    isAnimating: root.isPanelVisible && root.isAwaitingAnswerText
                    showsBackground: true
                    Behavior on opacity {
                        enabled: !AccessibilitySettings.reduceMotion
                        NumberAnimation { duration: 180; easing.type: Easing.OutQuad }
                    }
                }

                Loader {
                    id: liveTurn
                    objectName: "liveTurn"
                    width: stack.width
                    active: (root.isStreaming || root.hasStreamingText) && !root.isAwaitingAnswerText
                    visible: active
                    sourceComponent: AnswerTurnRow {
                        width: stack.width
                        turnIsUser: false
                        turnSource: (root.viewModel && root.viewModel.streamingBuffer) || null
                        live: root.isStreaming
                        area: root
                        opacity: 0
                        Component.onCompleted: opacity = 1
                        Behavior on opacity {
                            enabled: !AccessibilitySettings.reduceMotion
                            NumberAnimation { duration: 160; easing.type: Easing.OutQuad }
                        }
                    }
                }

                Item {
                    objectName: "spotlight-bottom"
                    width: 1
                    height: 1
                }
            }
        }
    }
}
