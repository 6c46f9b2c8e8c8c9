import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The edit sheet of one memory, laid over the settings window while the memory card presents it.
Rectangle {
    id: root

    property var sheet: null

    color: Qt.rgba(0, 0, 0, 0.45)
    z: 10
    visible: sheet !== null

    MouseArea { anchors.fill: parent }
    Keys.onEscapePressed: if (root.sheet && !root.sheet.isSaving) root.sheet.cancel()
    onSheetChanged: if (sheet) editor.forceActiveFocus()

    GlassCardBackground {
        anchors.centerIn: parent
        width: 440
        height: box.implicitHeight + 40
        ColumnLayout {
            id: box
            anchors.fill: parent
            anchors.margins: 20
            spacing: 12
            Text {
                text: qsTr("Edit memory")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(15)
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 80
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.10)
                ScrollView {
                    anchors.fill: parent
                    TextArea {
                        id: editor
                        objectName: "memoryEditText"
                        text: root.sheet ? root.sheet.text : ""
                        placeholderText: qsTr("One sentence about you.")
                        placeholderTextColor: Theme.textTertiary
                        readOnly: !root.sheet || root.sheet.isSaving
                        wrapMode: TextEdit.Wrap
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(13)
                        color: Theme.textPrimary
                        background: null
                        onTextChanged: if (root.sheet) root.sheet.text = text
                        Keys.onReturnPressed: event => {
                            if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return; }
                            if (root.sheet) root.sheet.requestSave();
                        }
                    }
                }
            }
            Text {
                objectName: "memoryEditError"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.sheet ? root.sheet.error : ""
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                GlassSecondaryButton {
                    text: qsTr("Cancel")
                    enabled: root.sheet && !root.sheet.isSaving
                    onClicked: root.sheet.cancel()
                }
                GlassSecondaryButton {
                    objectName: "memoryEditSave"
                    text: qsTr("Save")
                    enabled: root.sheet && root.sheet.canSave
                    onClicked: root.sheet.requestSave()
                }
            }
        }
    }
}
