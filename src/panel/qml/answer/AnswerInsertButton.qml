import QtQuick
import Quorvel

// Inserts `insertText` into the field the user was typing in; shown only while `model` remembers
// such a field.
AnswerChipButton {
    id: root

    required property InsertButtonModel model
    property string insertText
    property bool isMarkdown: true

    visible: model.visible
    text: qsTr("Insert")
    symbolName: "text.insert"
    symbolWeight: Font.DemiBold
    labelWeight: Font.DemiBold
    tooltip: model.tooltip
    foreground: Qt.rgba(1, 1, 1, 0.9)
    fill: Qt.rgba(1, 1, 1, 0.14)
    onClicked: model.insert(insertText, isMarkdown)
}
