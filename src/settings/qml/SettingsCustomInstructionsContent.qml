import QtQuick
import QtQuick.Layouts
import Quorvel

// The Custom Instructions card: what the assistant applies to every answer, stored on every edit.
ColumnLayout {
    id: root

    required property SettingsView model
    readonly property var cards: model.preferenceCards
    property bool focused: false

    spacing: 8
    Text {
        Layout.fillWidth: true
        text: qsTr("Tell Quorvel how you'd like it to respond — tone, format, language, or anything it should always keep in mind.")
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: Qt.rgba(1, 1, 1, 0.36)
        wrapMode: Text.Wrap
    }
    Rectangle {
        objectName: "instructionsFrame"
        Layout.fillWidth: true
        Layout.preferredHeight: 92 + 12
        radius: 9
        color: Qt.rgba(1, 1, 1, root.focused ? 0.08 : 0.06)
        border.width: root.focused ? 1.5 : 1
        border.color: Qt.rgba(1, 1, 1, root.focused ? 0.32 : 0.10)
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        // The glow while focused: a soft white ring just outside the frame.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 13
            color: "transparent"
            border.width: 4
            border.color: Qt.rgba(1, 1, 1, 0.06)
            opacity: root.focused ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        }
        MultilineTextEditor {
            objectName: "instructionsEditor"
            anchors.fill: parent
            anchors.margins: 6
            text: root.cards.customInstructions
            placeholder: qsTr("e.g. Be concise. Prefer bullet points. Always answer in British English.")
            textFont: Qt.font({ family: Theme.fontFamily, pointSize: Theme.textSize(13) })
            onEdited: t => root.cards.customInstructions = t
            onFocusChange: f => root.focused = f
        }
    }
}
