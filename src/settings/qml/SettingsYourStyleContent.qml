import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The Your style card: the learning switch, the rows of what was learned or chosen, the topics,
// the recent changes with their undo, the preview, and the reset.
ColumnLayout {
    id: root

    required property SettingsView model
    readonly property var card: model.yourStyle

    spacing: 10
    Component.onCompleted: card.appear()

    component Heading: Text {
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(13)
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.92)
    }
    component DimensionRow: GlassRow {
        id: row
        required property var modelData
        Layout.fillWidth: true
        title: modelData.title
        description: modelData.status
        GlassSecondaryButton {
            text: row.modelData.label
            onClicked: menu.popup()
            Menu {
                id: menu
                Repeater {
                    model: row.modelData.items
                    delegate: MenuItem {
                        required property var modelData
                        text: modelData.title
                        checkable: true
                        checked: modelData.checked
                        onTriggered: root.card.choose(row.modelData.dimension, modelData.value)
                    }
                }
            }
        }
    }

    GlassRow {
        Layout.fillWidth: true
        Layout.minimumHeight: 38
        title: qsTr("Adapt to how I like answers")
        description: root.card.statusText
        GlassSwitch {
            objectName: "yourStyleSwitch"
            // Learning needs an account: signed out, the switch is off and can't be turned on.
            enabled: root.card.signedIn
            checked: root.card.enabled && root.card.signedIn
            Accessible.name: qsTr("Adapt to how I like answers")
            onToggled: { root.card.setEnabledRequested(checked); checked = Qt.binding(() => root.card.enabled && root.card.signedIn); }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: root.card.showsDetails
        spacing: 10
        GlassInnerDivider { Layout.fillWidth: true }
        Repeater { model: root.card.mainRows; delegate: DimensionRow {} }
        Heading {
            text: (formatting.visible ? "▾ " : "▸ ") + qsTr("Formatting habits")
            TapHandler { onTapped: formatting.visible = !formatting.visible }
        }
        ColumnLayout {
            id: formatting
            Layout.fillWidth: true
            Layout.topMargin: 10
            visible: false
            spacing: 14
            Repeater { model: root.card.formattingRows; delegate: DimensionRow {} }
        }
        GlassRow {
            Layout.fillWidth: true
            visible: root.card.topicsText.length > 0
            title: qsTr("Topics")
            description: root.card.topicsText
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: root.card.recentChanges.length > 0
            spacing: 8
            Heading { text: qsTr("Recent changes") }
            Repeater {
                model: root.card.recentChanges
                delegate: RowLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 10
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            text: modelData.summary
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(12)
                            color: Qt.rgba(1, 1, 1, 0.55)
                        }
                        Text {
                            text: modelData.detail
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11)
                            color: Qt.rgba(1, 1, 1, 0.36)
                        }
                    }
                    GlassSecondaryButton {
                        text: qsTr("Undo")
                        PanelToolTip.text: modelData.help
                        PanelToolTip.visible: hovered
                        onClicked: root.card.undoChange(index)
                    }
                }
            }
        }
        Heading {
            text: (preview.visible ? "▾ " : "▸ ") + qsTr("What Quorvel adds to each message")
            TapHandler { onTapped: preview.visible = !preview.visible }
        }
        TextEdit {
            id: preview
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: false
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: root.card.previewText
            font.family: Theme.monoFontFamily
            font.pointSize: Theme.textSize(11)
            color: Qt.rgba(1, 1, 1, 0.55)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: qsTr("Stored encrypted on this computer. Quorvel learns only from your own messages in your 30 most recent eligible conversations — never from conversations that read your email, came from an app or site a workspace blocks, or were reopened from before it could check. With the on-device model installed, that reading happens on this computer; otherwise excerpts go to your AI provider. Deleting a conversation removes what was learned from it.")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                color: Qt.rgba(1, 1, 1, 0.36)
                wrapMode: Text.Wrap
            }
            GlassSecondaryButton {
                text: qsTr("Reset What Quorvel Learned")
                onClicked: root.card.showResetConfirm = true
            }
        }
    }
}
