import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The body shared by the Zuz Links, floating windows and skills cards: the rows with their
// buttons (or the empty text), then the add-or-edit form, or the limit sentence in its place.
ColumnLayout {
    id: root

    property var rows: []
    property var form: null
    property string symbol
    property string emptyText
    property bool atLimit: false
    property string limitText
    property string namePlaceholder
    property string detailPlaceholder
    property bool multilineDetail: false
    property string editHelp
    property string deleteHelp
    property string playHelp
    property int descriptionLines: 1
    signal editRequested(string id)
    signal playRequested(string id)

    spacing: 14

    Text {
        Layout.fillWidth: true
        visible: root.rows.length === 0
        text: root.emptyText
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        visible: root.rows.length > 0
        Repeater {
            model: root.rows
            delegate: ColumnLayout {
                id: row
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 0
                GlassInnerDivider { Layout.fillWidth: true; visible: row.index > 0 }
                SettingsLauncherRow {
                    symbol: root.symbol
                    name: row.modelData.typed
                    description: row.modelData.subtitle !== undefined ? row.modelData.subtitle : row.modelData.instructions
                    descriptionLines: root.descriptionLines
                    SettingsRowAction {
                        visible: root.playHelp.length > 0
                        symbol: "play.fill"
                        help: root.playHelp
                        onClicked: root.playRequested(row.modelData.id)
                    }
                    SettingsRowAction {
                        objectName: "edit-" + row.index
                        symbol: "pencil"
                        help: root.editHelp
                        lit: row.modelData.editing
                        onClicked: root.editRequested(row.modelData.id)
                    }
                    SettingsRowAction {
                        objectName: "delete-" + row.index
                        symbol: "trash"
                        help: root.deleteHelp
                        onClicked: root.form.remove(row.modelData.id)
                    }
                }
            }
        }
    }
    Text {
        Layout.fillWidth: true
        visible: root.atLimit
        text: root.limitText
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: !root.atLimit && root.form !== null
        spacing: 8
        GlassField {
            Layout.fillWidth: true
            placeholderText: root.namePlaceholder
            text: root.form ? root.form.name : ""
            onTextEdited: root.form.name = text
        }
        GlassField {
            Layout.fillWidth: true
            visible: !root.multilineDetail
            placeholderText: root.detailPlaceholder
            text: root.form ? root.form.detail : ""
            onTextEdited: root.form.detail = text
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 92
            visible: root.multilineDetail
            radius: 9
            color: Qt.rgba(1, 1, 1, 0.06)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.10)
            ScrollView {
                anchors.fill: parent
                anchors.margins: 6
                TextArea {
                    placeholderText: root.detailPlaceholder
                    placeholderTextColor: Theme.textTertiary
                    text: root.form ? root.form.detail : ""
                    wrapMode: TextEdit.Wrap
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(13)
                    color: Theme.textPrimary
                    background: null
                    onTextChanged: if (root.form && text !== root.form.detail) root.form.detail = text
                }
            }
        }
        Text {
            Layout.fillWidth: true
            readonly property bool isError: root.form !== null && root.form.error.length > 0
            visible: text.length > 0
            text: root.form ? (isError ? root.form.error : root.form.hint) : ""
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: isError ? Qt.rgba(1, 0.27, 0.23, 0.9) : Theme.textTertiary
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            GlassSecondaryButton {
                visible: root.form !== null && root.form.isEditing
                text: qsTr("Cancel")
                onClicked: root.form.reset()
            }
            Item { Layout.fillWidth: true }
            GlassSecondaryButton {
                objectName: "launcherSave"
                text: root.form ? root.form.primaryTitle : ""
                enabled: root.form !== null && root.form.canSave
                onClicked: root.form.save()
            }
        }
    }
}
