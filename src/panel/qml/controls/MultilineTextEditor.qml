import QtQuick
import QtQuick.Controls
import Quorvel

// The multi-line plain-text input of forms: white text on glass, a placeholder inside the text
// area, optional read-only mode, and focus asked for by raising `focusToken`. Return and
// Shift+Return insert a line break; nothing submits.
ScrollView {
    id: root

    property string text
    property string placeholder
    property font textFont: Qt.font({ family: Theme.fontFamily, pointSize: Theme.textSize(13) })
    property real lineSpacing: 0
    property bool isEditable: true
    property int focusToken: 0
    signal edited(string text)
    signal focusChange(bool focused)

    MultilineEditorState { id: state }

    function applyText() {
        if (state.replacesText(area.text, root.text)) {
            area.text = root.text
            state.applyLineSpacing(area.textDocument, root.lineSpacing)
        }
    }
    onTextChanged: applyText()
    onLineSpacingChanged: state.applyLineSpacing(area.textDocument, lineSpacing)
    onFocusTokenChanged: if (state.takeFocusToken(focusToken)) Qt.callLater(() => area.forceActiveFocus())
    Component.onCompleted: {
        applyText()
        state.applyLineSpacing(area.textDocument, lineSpacing)
        if (state.takeFocusToken(focusToken))
            Qt.callLater(() => area.forceActiveFocus())
    }

    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    TextArea {
        id: area
        objectName: "multilineTextArea"
        readOnly: !root.isEditable
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font: root.textFont
        color: "white"
        selectionColor: Qt.rgba(1, 1, 1, 0.25)
        leftPadding: 4
        rightPadding: 4
        topPadding: 8
        bottomPadding: 8
        background: null
        cursorDelegate: Rectangle {
            width: 1.5
            color: Qt.rgba(1, 1, 1, 0.72)
            visible: area.cursorVisible
        }
        onTextChanged: if (text !== root.text) root.edited(text)
        onActiveFocusChanged: root.focusChange(activeFocus)

        Text {
            objectName: "multilinePlaceholder"
            x: 5
            y: 8
            visible: root.placeholder.length > 0 && area.text.length === 0
            text: root.placeholder
            font: root.textFont
            color: Qt.rgba(1, 1, 1, 0.3)
        }
    }
}
