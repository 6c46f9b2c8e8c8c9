import QtQuick
import Quorvel

// The conversation in chat mode: the turns (the user's in bubbles on the right), the answer being
// streamed and a bottom marker. It follows the bottom until the user scrolls more than 80 points
// away, and follows again once they scroll back into that band or send something new.
Flickable {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    readonly property QtObject viewModel: viewState ? viewState.viewModel : null
    readonly property real columnWidth: Math.min(680, width - 48)

    objectName: "conversationTranscript"
    clip: true
    contentWidth: width
    contentHeight: transcript.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds

    function scrollToBottom() {
        contentY = Math.max(0, contentHeight + bottomMargin - height)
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

    Column {
        id: transcript
        x: (root.width - width) / 2
        y: 24
        width: root.columnWidth
        spacing: 32

        Repeater {
            model: root.viewState ? root.viewState.transcript : []

            Item {
                id: turn
                required property var modelData
                readonly property bool isUser: modelData.role === "user"
                width: transcript.width
                height: isUser ? bubble.height : answer.implicitHeight

                Rectangle {
                    id: bubble
                    visible: turn.isUser
                    anchors.right: parent.right
                    width: Math.min(520, turn.width - 40, userText.implicitWidth + 32)
                    height: userText.implicitHeight + 24
                    radius: 22
                    color: Qt.rgba(1, 1, 1, 0.09)
                    TextEdit {
                        id: userText
                        x: 16
                        y: 12
                        width: Math.min(implicitWidth, parent.width - 32)
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        text: turn.isUser ? turn.modelData.text : ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(14)
                        color: Qt.rgba(1, 1, 1, 0.92)
                        selectionColor: Qt.rgba(1, 1, 1, 0.26)
                    }
                }
                TextEdit {
                    id: answer
                    visible: !turn.isUser
                    width: turn.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.MarkdownText
                    text: turn.isUser ? "" : turn.modelData.text
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(14)
                    color: Qt.rgba(1, 1, 1, 0.88)
                    selectionColor: Qt.rgba(1, 1, 1, 0.26)
                }
            }
        }

        // The answer being streamed, as a temporary assistant turn.
        TextEdit {
            objectName: "streamingTurn"
            visible: root.viewState ? root.viewState.showsStreamingTurn : false
            width: transcript.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.MarkdownText
            text: root.viewModel && root.viewModel.streamingBuffer ? root.viewModel.streamingBuffer.text : ""
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(14)
            color: Qt.rgba(1, 1, 1, 0.88)
        }

        // The bottom marker.
        Item {
            objectName: "chatBottom"
            width: transcript.width
            height: 1
        }
    }
}
