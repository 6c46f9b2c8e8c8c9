import QtQuick
import QtQuick.Layouts
import Quorvel

// The API Keys card: one labelled, masked key field per provider with its check badge.
ColumnLayout {
    id: root

    required property SettingsView model

    spacing: 14
    Repeater {
        // A fixed count, not the list itself: a new list after every typed character would make new
        // rows and take the focus from the field being typed in.
        model: root.model.providerKeyCount
        delegate: ColumnLayout {
            id: block
            required property int index
            readonly property var modelData: root.model.providerKeys[index]
            Layout.fillWidth: true
            spacing: 8

            SettingsKeyFieldLabel {
                objectName: "keyLabel-" + block.index
                title: block.modelData.label
                status: block.modelData.status
            }

            SettingsKeyFieldRow {
                Layout.fillWidth: true
                objectName: "keyField-" + block.index
                text: block.modelData.text
                revealed: block.modelData.visible
                placeholder: block.modelData.placeholder
                accessibleName: qsTr("%1 API key").arg(block.modelData.label)
                canSave: block.modelData.canSave
                canRemove: block.modelData.canRemove
                busy: block.modelData.status === "validating"
                onEdited: (value) => root.model.setProviderText(block.index, value)
                onToggleReveal: root.model.toggleProviderVisible(block.index)
                onSave: root.model.saveProviderKey(block.index)
                onRemove: root.model.removeProviderKey(block.index)
            }

            TextEdit {
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                text: block.modelData.status === "invalid" ? block.modelData.message : block.modelData.help
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                color: block.modelData.status === "invalid" ? Qt.rgba(1, 0.27, 0.23, 0.9) : Theme.textTertiary
                wrapMode: TextEdit.Wrap
            }
        }
    }
}
