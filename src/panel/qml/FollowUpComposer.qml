import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The bottom line of a conversation: the single-line follow-up field with the composer key map
// and the send or stop button. While dictation records or transcribes, the row fades out and
// takes no pointer input, and the dictation overlay lies over it.
Item {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    // The composer controls (ComposerControlsState) and where their hover labels are drawn.
    property QtObject controls
    property Item labelSpace
    readonly property alias field: field
    readonly property QtObject dictation: viewState ? viewState.dictation : null
    readonly property bool dictating: dictation ? dictation.isRecording || dictation.isTranscribing : false

    implicitHeight: 46

    RowLayout {
        id: row
        objectName: "followUpComposerRow"
        anchors.fill: parent
        spacing: 8
        opacity: root.dictating ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }

        TextField {
            id: field
            objectName: "followUpField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            background: null
            padding: 0
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(14)
            color: Qt.rgba(1, 1, 1, 0.94)
            selectionColor: Qt.rgba(1, 1, 1, 0.26)
            selectedTextColor: Qt.rgba(1, 1, 1, 0.98)
            placeholderText: root.viewState ? root.viewState.followUpPlaceholder : qsTr("Follow up…")
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.36)
            Accessible.name: placeholderText

            Component.onCompleted: if (root.viewState) text = root.viewState.messageBody
            onTextEdited: if (root.viewState) root.viewState.messageBody = text
            onCursorPositionChanged: if (root.viewState && activeFocus) root.viewState.moveComposerCursor(cursorPosition)

            Keys.onPressed: event => {
                if (!root.viewState)
                    return
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    root.viewState.submitFollowUp()
                    event.accepted = true
                    return
                }
                event.accepted = root.viewState.handleKey(event.key, event.modifiers)
            }
        }

        ComposerToolButtons {
            objectName: "followUpToolButtons"
            Layout.alignment: Qt.AlignVCenter
            visible: root.controls !== null
            controls: root.controls
            labelSpace: root.labelSpace
        }
        ComposerModelMenu {
            Layout.alignment: Qt.AlignVCenter
            visible: root.controls !== null
            controls: root.controls
        }

        Item {
            Layout.preferredWidth: 22
            Layout.fillHeight: true
            SendStopButton {
                anchors.centerIn: parent
                viewState: root.viewState
            }
        }
    }

    // Takes the row's pointer input while dictating; the field keeps the keyboard focus.
    MouseArea {
        objectName: "followUpPointerShield"
        anchors.fill: row
        enabled: root.dictating
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    DictationSearchContent {
        objectName: "followUpDictationOverlay"
        anchors.fill: parent
        z: 1
        visible: opacity > 0
        opacity: root.dictating ? 1 : 0
        scale: root.dictating ? 1 : 0.985
        Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }
        Behavior on scale {
            enabled: !AccessibilitySettings.reduceMotion
            NumberAnimation { duration: 160; easing.type: Easing.OutQuad }
        }
        isRecording: root.dictation ? root.dictation.isRecording : false
        isAskSession: root.dictation ? root.dictation.isAskSession : false
        levels: root.dictation ? root.dictation.audioLevels : []
        onStopRequested: if (root.dictation) root.dictation.stopRecording()
    }

    ComposerFieldSync {
        target: root.viewState
        textField: field
    }
}
