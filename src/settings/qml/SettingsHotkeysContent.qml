import QtQuick
import QtQuick.Layouts
import Quorvel

// The hot-keys card: one recorder per global shortcut.
ColumnLayout {
    id: root

    required property SettingsView model

    spacing: 14
    Repeater {
        model: root.model.hotkeys
        delegate: GlassRow {
            required property var modelData
            Layout.fillWidth: true
            title: modelData.title
            description: modelData.description
            SettingsShortcutRecorderButton {
                objectName: "hotkeyRecorder-" + modelData.slot
                letterMode: false
                keyCode: modelData.code
                modifiers: modelData.modifiers
                onHotkeyCommitted: (code, modifiers) => root.model.commitHotkey(modelData.slot, code, modifiers)
            }
        }
    }
    Text {
        Layout.fillWidth: true
        visible: text.length > 0
        text: root.model.hotkeyError
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 0.27, 0.23, 0.9)
        wrapMode: Text.Wrap
    }
}
