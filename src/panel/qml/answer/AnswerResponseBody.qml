import QtQuick
import Quorvel

// The body of one assistant answer, top to bottom: the activity label while it is live, the
// segments (prose runs, code, copyable and table blocks) and the action row. Both the compact
// answer area and the chat-mode transcript draw answers with it.
Column {
    id: root

    property string turnText
    /// The running answer's buffer, which the segments follow piece by piece (instead of turnText).
    property QtObject turnSource: null
    property string turnModelName
    property bool turnHasGeneratedImage: false
    property bool turnIsLast: false
    property var turnThinkingSeconds
    property var turnAnswerSeconds
    property string turnId
    /// What shows under the text (AnswerRowsLogic's description of the turn).
    property var turnRows: ({})
    /// Why the answer failed, under whatever text arrived; empty when it did not fail.
    property string turnError
    property bool turnErrorAsksForKey: false
    /// The running answer, still arriving.
    property bool live: false
    /// What hosts the answer: it offers viewModel, activity, toolStatus, isPanelVisible and the
    /// selection follow-ups explain(text) and ask(text).
    property Item area

    spacing: 12

    AnswerBlocksModel {
        id: blocks
        isStreaming: root.live
        text: root.turnText
        source: root.turnSource
    }

    AssistantActivityLabel {
        objectName: "liveActivity"
        visible: root.live && root.area !== null && !(root.area.activity === "thinking" && blocks.hasText)
        activity: root.area ? root.area.activity : "thinking"
        toolStatus: root.area ? root.area.toolStatus : ""
        size: 12
        isAnimating: visible && root.area !== null && root.area.isPanelVisible
        showsBackground: true
    }

    Column {
        id: segments
        objectName: "answerSegments"
        width: root.width
        spacing: 20
        Repeater {
            model: blocks
            delegate: AnswerSegmentView {
                width: segments.width
                live: root.live
                area: root.area
            }
        }
    }

    AnswerRowsView {
        objectName: "answerRows"
        width: root.width
        rows: root.live ? (liveRevision, AnswerRows.liveRows(root.area ? root.area.viewModel : null)) : root.turnRows
        turnId: root.turnId
        viewModel: root.area ? root.area.viewModel : null
        // Reads the live values the rows are made of, so the description follows them.
        readonly property var liveRevision: root.live && root.area && root.area.viewModel
            ? [root.area.viewModel.liveContexts, root.area.viewModel.currentSources, root.area.viewModel.searchWasPaused]
            : null
    }

    // The failure, and the ways on from it in place of Copy and Adjust.
    Column {
        objectName: "answerError"
        visible: !root.live && root.turnError !== ""
        width: root.width
        spacing: 10
        Text {
            objectName: "answerErrorText"
            width: parent.width
            text: root.turnError
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(13)
            color: Qt.rgba(1, 0.55, 0.5, 0.95)
        }
        Row {
            spacing: 8
            AnswerChipButton {
                objectName: "tryAgainButton"
                text: qsTr("Try Again")
                symbolName: "arrow.clockwise"
                foreground: Qt.rgba(1, 1, 1, 0.9)
                fill: Qt.rgba(1, 1, 1, 0.14)
                enabled: root.turnIsLast
                visible: root.turnIsLast
                onClicked: if (root.area && root.area.viewModel) root.area.viewModel.retryFailedTurn()
            }
            AnswerChipButton {
                objectName: "openSettingsButton"
                visible: root.turnErrorAsksForKey
                text: qsTr("Open Settings")
                symbolName: "gearshape"
                foreground: Qt.rgba(1, 1, 1, 0.9)
                fill: Qt.rgba(1, 1, 1, 0.10)
                onClicked: AnswerActions.openKeySettings()
            }
        }
    }

    AnswerActionRow {
        objectName: "answerActionRow"
        visible: root.turnError === ""
        width: root.width
        copyModel: AnswerView.copyModel(root)
        insertModel: AnswerView.insertModel()
        // Read once the answer is complete: the buttons are inert while it streams.
        text: root.live ? "" : blocks.displayText
        live: root.live
        hasGeneratedImage: root.turnHasGeneratedImage
        isLastTurn: !root.live && root.turnIsLast
        thinkingSeconds: root.turnThinkingSeconds
        answerSeconds: root.turnAnswerSeconds
        modelName: root.turnModelName
        onRefine: kind => AnswerActions.refineAnswer(root.area ? root.area.viewModel : null, kind)
    }
}
