import QtQuick
import Quorvel

// Selectable styled text of a block view (copyable bodies, table cells, the user's text).
TextEdit {
    id: root

    /// An AttributedText.
    property var content

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: Qt.rgba(1, 1, 1, 0.9)
    selectionColor: Qt.rgba(0.49, 0.67, 1.0, 0.35)
    selectedTextColor: color
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(15)
    onLinkActivated: link => AnswerView.openLink(link)

    ProseDocument {
        textDocument: root.textDocument
        content: root.content
    }
    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
