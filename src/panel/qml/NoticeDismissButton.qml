import QtQuick
import QtQuick.Layouts
import Quorvel

// A notice's dismiss button: the dismiss glyph in its frame, pressed look 0.96, tooltip
// "Dismiss" (given by the root view).
AnswerPressableButton {
    id: root

    property real frameWidth: 16
    property real frameHeight: 16
    property real glyphSize: 10
    property real glyphOpacity: 0.4

    padding: 0
    Layout.preferredWidth: frameWidth
    Layout.preferredHeight: frameHeight
    Layout.alignment: Qt.AlignVCenter
    Accessible.name: tooltip

    contentItem: DismissGlyph {
        implicitWidth: root.frameWidth
        implicitHeight: root.frameHeight
        size: root.glyphSize
        glyphOpacity: root.glyphOpacity
    }
}
