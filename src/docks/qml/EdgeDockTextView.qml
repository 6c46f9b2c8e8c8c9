import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The docks' multi-line plain-text field: placeholder, accent caret and selection, Ctrl+Return submits.
ScrollView {
    id: root

    property alias text: area.text
    property string placeholder
    property real fontSize: 13
    property bool focusOnAppear: false
    readonly property color accent: { EdgeDockTheme.revision; return EdgeDockTheme.accent }
    signal submitted()

    TextArea {
        id: area
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        background: null
        padding: 0
        placeholderText: root.placeholder
        placeholderTextColor: Qt.rgba(1, 1, 1, 0.32)
        color: Qt.rgba(1, 1, 1, 0.95)
        selectionColor: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.28)
        selectedTextColor: "white"
        cursorDelegate: Rectangle { width: 1.5; color: root.accent; visible: area.cursorVisible }
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(root.fontSize)
        Keys.onPressed: event => {
            if (EdgeDockTheme.isSubmitKey(event.key, event.modifiers)) {
                root.submitted()
                event.accepted = true
            }
        }
        Component.onCompleted: if (root.focusOnAppear) Qt.callLater(area.forceActiveFocus)
    }
}
