import QtQuick
import QtQuick.Layouts
import Quorvel

// The in-panel commands card: one letter recorder per command; a letter another command holds
// moves to the command that had it.
ColumnLayout {
    id: root

    required property SettingsView model

    spacing: 14
    Repeater {
        model: root.model.commandShortcuts
        delegate: GlassRow {
            required property var modelData
            Layout.fillWidth: true
            title: modelData.title
            description: modelData.description
            SettingsShortcutRecorderButton {
                objectName: "commandRecorder-" + modelData.command
                letterMode: true
                letter: modelData.letter
                onLetterCommitted: (letter) => root.model.saveCommandShortcut(letter, modelData.command)
            }
        }
    }
}
