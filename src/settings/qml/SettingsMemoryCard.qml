import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The memory card: the stored memories in key order behind one button, each with edit and forget;
// the header's clear, fold, import and reload buttons.
GlassCard {
    id: root

    required property SettingsView model
    readonly property var memory: model.memoryCard
    readonly property bool hasRows: memory.count > 0 && !memory.isLoading

    component HeaderAction: GlassPressableButton {
        id: action
        property string symbol
        property string help
        Accessible.name: help
        PanelToolTip.text: help
        PanelToolTip.visible: hovered && help.length > 0
        contentItem: Symbol { name: action.symbol; size: 11; color: Theme.textTertiary }
    }

    icon: "brain"
    title: qsTr("Memory")
    subtitle: memory.subtitle

    accessory: RowLayout {
        spacing: 8
        HeaderAction {
            objectName: "memoryClearAll"
            visible: root.hasRows
            enabled: !root.memory.isClearing
            symbol: "trash"
            help: qsTr("Clear all memories")
            onClicked: root.memory.showClearConfirm = true
        }
        HeaderAction {
            objectName: "memoryFold"
            visible: root.hasRows
            symbol: root.memory.expanded ? "chevron.up" : "chevron.down"
            help: root.memory.expanded ? qsTr("Collapse") : qsTr("Expand")
            onClicked: root.memory.expanded = !root.memory.expanded
        }
        HeaderAction {
            objectName: "memoryImport"
            symbol: "square.and.arrow.down"
            help: qsTr("Import memories from ChatGPT or Claude")
            onClicked: root.memory.showImport = true
        }
        HeaderAction {
            objectName: "memoryReload"
            symbol: "arrow.clockwise"
            help: qsTr("Reload")
            onClicked: root.memory.reload()
        }
    }

    SmallSpinner {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        visible: root.memory.isLoading
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: !root.memory.isLoading && root.memory.count === 0
        spacing: 4
        Text {
            Layout.fillWidth: true
            text: qsTr("No memories stored yet. Quorvel learns from your conversations, or you can bring over what ChatGPT or Claude already knows about you.")
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
        GlassSecondaryButton {
            text: qsTr("Import from ChatGPT or Claude…")
            onClicked: root.memory.showImport = true
        }
    }

    GlassPressableButton {
        objectName: "memoryShowAll"
        Layout.fillWidth: true
        visible: root.hasRows && !root.memory.expanded
        onClicked: root.memory.expanded = true
        contentItem: RowLayout {
            spacing: 8
            Text {
                text: root.memory.showAllText
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                font.weight: Font.Medium
                color: Theme.textSecondary
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            Symbol { name: "chevron.down"; size: 10; color: Theme.textTertiary }
        }
    }

    Repeater {
        model: root.hasRows && root.memory.expanded ? root.memory.rows : []
        delegate: ColumnLayout {
            id: row
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0
            GlassInnerDivider { Layout.fillWidth: true; visible: row.index > 0 }
            RowLayout {
                Layout.fillWidth: true
                Layout.minimumHeight: 44
                spacing: 12
                // A memory is shown by what it says; its key is the store's own handle.
                Text {
                    objectName: "memoryText-" + row.modelData.key
                    Layout.fillWidth: true
                    text: row.modelData.value
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(13)
                    font.weight: Font.Medium
                    color: Theme.textPrimary
                    lineHeight: 1.1
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    spacing: 4
                    HeaderAction {
                        objectName: "memoryEdit-" + row.modelData.key
                        implicitWidth: 26
                        implicitHeight: 26
                        symbol: "pencil"
                        help: qsTr("Edit this")
                        onClicked: root.memory.edit(row.modelData.key)
                    }
                    HeaderAction {
                        objectName: "memoryForget-" + row.modelData.key
                        implicitWidth: 26
                        implicitHeight: 26
                        symbol: "trash"
                        help: qsTr("Forget this")
                        opacity: row.modelData.deleting ? 0.3 : 1
                        onClicked: root.memory.forget(row.modelData.key)
                    }
                }
            }
        }
    }
}
