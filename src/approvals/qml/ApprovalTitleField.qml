import QtQuick
import Quorvel

// A draft's title as a plain field: 17 pt semibold, red while `isInvalid`, `placeholder` while
// empty. With `wraps` it wraps and grows from one line to three; otherwise it is one line. The
// editor shown is on the accessibility bus as an editable text named by the placeholder.
Item {
    id: root

    property string placeholder
    property string text
    property bool isInvalid: false
    property bool wraps: false
    readonly property int maxLines: ApprovalKitLogic.titleFieldMaxLines(wraps)
    readonly property color textColor: ApprovalKitLogic.titleFieldColor(isInvalid)
    readonly property int visibleLines: wraps ? Math.max(1, Math.min(maxLines, multiLine.lineCount)) : 1
    readonly property Item editor: wraps ? multiLine : singleLine

    implicitWidth: 240
    implicitHeight: Math.ceil(metrics.height * visibleLines)
    clip: true

    FontMetrics {
        id: metrics
        font: singleLine.font
    }
    TextInput {
        id: singleLine
        objectName: "titleLine"
        anchors.fill: parent
        visible: !root.wraps
        text: root.text
        onTextEdited: root.text = text
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(17)
        font.weight: Font.DemiBold
        color: root.textColor
        selectionColor: Qt.rgba(1, 1, 1, 0.72)
        selectedTextColor: "black"
        cursorDelegate: Rectangle { width: 1.5; color: Qt.rgba(1, 1, 1, 0.72) }
        selectByMouse: true
        clip: true
        verticalAlignment: TextInput.AlignVCenter
        Accessible.role: Accessible.EditableText
        Accessible.name: root.placeholder
        Accessible.ignored: !visible
    }
    TextEdit {
        id: multiLine
        objectName: "titleLines"
        width: parent.width
        visible: root.wraps
        text: root.text
        onTextChanged: if (text !== root.text) root.text = text
        font: singleLine.font
        color: root.textColor
        wrapMode: TextEdit.Wrap
        selectionColor: Qt.rgba(1, 1, 1, 0.72)
        selectedTextColor: "black"
        cursorDelegate: Rectangle { width: 1.5; color: Qt.rgba(1, 1, 1, 0.72) }
        selectByMouse: true
        // Keep the line with the insertion point in view once the field is at its three lines.
        y: Math.min(0, root.height - cursorRectangle.y - cursorRectangle.height)
        Keys.onReturnPressed: event => event.accepted = true
        Keys.onEnterPressed: event => event.accepted = true
        Accessible.role: Accessible.EditableText
        Accessible.name: root.placeholder
        Accessible.ignored: !visible
    }
    Text {
        anchors.left: parent.left
        anchors.top: parent.top
        height: metrics.height
        verticalAlignment: Text.AlignVCenter
        visible: root.text.length === 0
        text: root.placeholder
        font: singleLine.font
        color: ApprovalKitLogic.textTertiary
        elide: Text.ElideRight
        width: parent.width
    }
}
