import QtQuick
import QtQuick.Layouts
import Quorvel

// The row under an assistant answer: Insert, Copy and (under the latest text answer) the refine
// menu, then the timing label at the right end. While the answer streams the buttons are
// invisible and inert, and the row keeps its height.
Item {
    id: root

    required property CopyButtonModel copyModel
    required property InsertButtonModel insertModel
    /// The answer's display text, what both buttons use.
    property string text
    property bool live: false
    property bool hasGeneratedImage: false
    property bool isLastTurn: false
    property bool showsTasteNotice: false
    property var thinkingSeconds
    property var answerSeconds
    property string modelName

    readonly property var shows: AnswerActions.row(live, hasGeneratedImage, isLastTurn, insertModel.visible,
        showsTasteNotice)

    signal refine(int kind)

    implicitWidth: buttons.implicitWidth + 8 + timing.implicitWidth
    implicitHeight: Math.max(AnswerActions.rowMinimumHeight, buttons.implicitHeight, timing.implicitHeight)

    RowLayout {
        anchors.fill: parent
        spacing: 8

        Row {
            id: buttons
            objectName: "answerButtons"
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            opacity: root.shows.buttonsShown ? 1 : 0
            enabled: root.shows.buttonsShown
            Accessible.ignored: !root.shows.buttonsShown

            AnswerInsertButton {
                objectName: "insertButton"
                model: root.insertModel
                insertText: root.text
                isMarkdown: true
            }
            AnswerCopyButton {
                objectName: "copyButton"
                model: root.copyModel
                copyText: root.text
            }
            AnswerRefineMenu {
                objectName: "refineMenu"
                visible: root.shows.showsRefine
                onRefine: kind => root.refine(kind)
            }
        }
        AnswerTimingLabel {
            id: timing
            objectName: "timingLabel"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.leftMargin: 0
            Layout.alignment: Qt.AlignVCenter
            visible: !root.live
            thinkingSeconds: root.thinkingSeconds
            answerSeconds: root.answerSeconds
            modelName: root.modelName
        }
    }
}
