import QtQuick
import QtQuick.Layouts
import Quorvel

// A shortcut recorder: shows the stored shortcut; click, then press the new one (Escape cancels).
GlassPressableButton {
    id: root

    readonly property alias recorder: recorderState
    property bool letterMode: false
    property int keyCode: 49
    property int modifiers: 4096
    property string letter
    signal hotkeyCommitted(int code, int modifiers)
    signal letterCommitted(string letter)

    implicitWidth: Math.max(letterMode ? 64 : 96, label.implicitWidth + 24)
    implicitHeight: 30
    Accessible.name: recorderState.accessibleName
    Accessible.description: recorderState.accessibleDescription
    onClicked: recorderState.toggleRecording()
    onVisibleChanged: if (!visible && recorderState.isRecording) recorderState.stopRecording()
    Component.onDestruction: if (recorderState.isRecording) recorderState.stopRecording()

    ShortcutRecorder {
        id: recorderState
        letterMode: root.letterMode
        keyCode: root.keyCode
        modifiers: root.modifiers
        letter: root.letter
        onHotkeyCommitted: (code, modifiers) => root.hotkeyCommitted(code, modifiers)
        onLetterCommitted: (letter) => root.letterCommitted(letter)
    }

    contentItem: RowLayout {
        spacing: 6
        SmallSpinner {
            visible: recorderState.isRecording
        }
        Text {
            id: label
            objectName: "recorderLabel"
            Layout.fillWidth: true
            text: recorderState.labelText
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.monoFontFamily
            font.pointSize: Theme.textSize(recorderState.isRecording ? 12 : 13)
            font.weight: Font.Medium
            color: recorderState.isRecording
                ? (recorderState.invalidAttempt ? Qt.rgba(1, 0.27, 0.23, 0.9) : Theme.textTertiary)
                : Theme.textPrimary
        }
    }
    background: Rectangle {
        radius: 8
        color: recorderState.isRecording ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(1, 1, 1, 0.10)
        border.width: recorderState.isRecording ? 1.2 : 1
        border.color: recorderState.isRecording ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(1, 1, 1, 0.08)
    }
}
