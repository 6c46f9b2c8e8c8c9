import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The feedback card: kind, message, optional reply address, and the send row with its outcome.
ColumnLayout {
    id: root

    required property SettingsView model
    readonly property var feedback: model.feedbackCard

    spacing: 8

    SettingsSegmentedChooser {
        objectName: "feedbackKind"
        Layout.fillWidth: true
        choices: [{ raw: "feature", label: qsTr("Request a feature") }, { raw: "issue", label: qsTr("Report an issue") }]
        current: root.feedback.kind
        onChosen: raw => root.feedback.kind = raw
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 92
        radius: 9
        color: Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)
        ScrollView {
            anchors.fill: parent
            anchors.margins: 6
            TextArea {
                objectName: "feedbackMessage"
                text: root.feedback.message
                placeholderText: root.feedback.placeholder
                placeholderTextColor: Theme.textTertiary
                wrapMode: TextEdit.Wrap
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                color: Theme.textPrimary
                background: null
                onTextChanged: root.feedback.message = text
            }
        }
    }
    GlassField {
        objectName: "feedbackEmail"
        Layout.fillWidth: true
        placeholderText: qsTr("Email (optional, if you want a reply)")
        text: root.feedback.email
        onTextEdited: root.feedback.email = text
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Symbol {
            visible: root.feedback.result.length > 0
            name: root.feedback.result === "sent" ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
            size: 11.5
            color: root.feedback.result === "sent" ? Qt.rgba(0.2, 0.8, 0.4, 0.9) : Qt.rgba(1, 0.6, 0.1, 0.9)
        }
        Text {
            objectName: "feedbackResult"
            visible: text.length > 0
            text: root.feedback.resultText
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: root.feedback.result === "sent" ? Qt.rgba(0.2, 0.8, 0.4, 0.9) : Qt.rgba(1, 0.6, 0.1, 0.9)
        }
        Item { Layout.fillWidth: true }
        GlassSecondaryButton {
            objectName: "feedbackSend"
            text: root.feedback.sendTitle
            enabled: root.feedback.canSend
            onClicked: root.feedback.send()
        }
    }
}
