import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The usage measurement card: the opt-in switch; while measuring, the counts, the export and the
// survey.
ColumnLayout {
    id: root

    required property SettingsView model
    readonly property var usage: model.usageCard

    spacing: 14

    GlassRow {
        Layout.fillWidth: true
        Layout.minimumHeight: 38
        title: qsTr("Share usage measurements")
        description: qsTr("Counts only: which of the three workflows finished, whether you came back on your own, how often you corrected the context, and what failed. No prompts, no message text, no channel or file names. Everything stays on this computer until you export it.")
        GlassSwitch {
            objectName: "usageSwitch"
            checked: root.usage.enabled
            Accessible.name: qsTr("Share usage measurements")
            onToggled: root.usage.enabled = checked
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: root.usage.enabled
        spacing: 10
        TextEdit {
            objectName: "usageCounts"
            Layout.fillWidth: true
            text: root.usage.countsText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: root.usage.hasRecords ? Theme.monoFontFamily : Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Theme.textSecondary
        }
        RowLayout {
            spacing: 8
            GlassSecondaryButton {
                objectName: "usageExport"
                text: root.usage.exportLabel
                enabled: root.usage.hasRecords
                onClicked: root.usage.exportLog()
            }
            GlassSecondaryButton {
                objectName: "usageShowInFileManager"
                visible: root.usage.exportedPath.length > 0
                text: qsTr("Show in File Manager")
                onClicked: root.usage.showExportInFileManager()
            }
            Item { Layout.fillWidth: true }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: root.usage.enabled
        spacing: 8
        Text {
            text: qsTr("Would you pay $9.99/month to keep this?")
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            font.weight: Font.Medium
            color: Theme.textSecondary
        }
        RowLayout {
            spacing: 7
            Repeater {
                model: root.usage.payAnswers
                delegate: GlassSecondaryButton {
                    required property var modelData
                    objectName: "usageAnswer-" + modelData.raw
                    text: modelData.label
                    onClicked: root.usage.answer(modelData.raw)
                }
            }
            Item { Layout.fillWidth: true }
        }
        Text {
            objectName: "usageRecorded"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.usage.recordedText
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
    }
}
