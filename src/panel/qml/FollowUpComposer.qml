import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The bottom line of a conversation: the single-line follow-up field with the composer key map
// and the send or stop button.
Item {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    readonly property alias field: field

    implicitHeight: 46

    RowLayout {
        anchors.fill: parent
        spacing: 8

        TextField {
            id: field
            objectName: "followUpField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            background: null
            padding: 0
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(14)
            color: Qt.rgba(1, 1, 1, 0.94)
            selectionColor: Qt.rgba(1, 1, 1, 0.26)
            selectedTextColor: Qt.rgba(1, 1, 1, 0.98)
            placeholderText: root.viewState ? root.viewState.followUpPlaceholder : qsTr("Follow up…")
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.36)
            Accessible.name: placeholderText

            Component.onCompleted: if (root.viewState) text = root.viewState.messageBody
            onTextEdited: if (root.viewState) root.viewState.messageBody = text

            Keys.onPressed: event => {
                if (!root.viewState)
                    return
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    root.viewState.submitFollowUp()
                    event.accepted = true
                    return
                }
                event.accepted = root.viewState.handleKey(event.key, event.modifiers)
            }
        }

        Item {
            Layout.preferredWidth: 22
            Layout.fillHeight: true
            SendStopButton {
                anchors.centerIn: parent
                viewState: root.viewState
            }
        }
    }

    Connections {
        target: root.viewState
        function onStateChanged() {
            if (field.text !== root.viewState.messageBody)
                field.text = root.viewState.messageBody
        }
    }
}
