import QtQuick
import QtQuick.Layouts
import Quorvel

// A labelled frame around an input: the label in upper case, then a 42-high well whose fill and
// border brighten while the input has focus (label, fill and border ease over 0.14 s). The input
// goes in as the child.
ColumnLayout {
    id: root

    property string label
    property bool isFocused: false
    default property alias content: well.data

    spacing: 7

    Text {
        text: root.label.toUpperCase()
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(9)
        font.weight: Font.Bold
        font.letterSpacing: 0.9
        color: root.isFocused ? Theme.textSecondary : Theme.textTertiary
        Behavior on color {
            enabled: !AccessibilitySettings.reduceMotion
            ColorAnimation { duration: 140; easing.type: Easing.OutQuad }
        }
    }
    Item {
        id: frame
        Layout.fillWidth: true
        implicitHeight: 42
        GlassShape {
            anchors.fill: parent
            radius: 9
            color: Qt.rgba(1, 1, 1, root.isFocused ? 0.075 : 0.045)
            Behavior on color {
                enabled: !AccessibilitySettings.reduceMotion
                ColorAnimation { duration: 140; easing.type: Easing.OutQuad }
            }
        }
        GlassShape {
            anchors.fill: parent
            radius: 9
            ringWidth: root.isFocused ? 1 : 0.5
            color: Qt.rgba(1, 1, 1, root.isFocused ? 0.32 : 0.10)
            Behavior on ringWidth {
                enabled: !AccessibilitySettings.reduceMotion
                NumberAnimation { duration: 140; easing.type: Easing.OutQuad }
            }
            Behavior on color {
                enabled: !AccessibilitySettings.reduceMotion
                ColorAnimation { duration: 140; easing.type: Easing.OutQuad }
            }
        }
        Item {
            id: well
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
        }
    }
}
