import QtQuick
import Quorvel

// The chip that ends the attachments row while files are still being read: a small spinner,
// "Reading…" and a button that stops the reads, on a faint capsule.
Rectangle {
    id: root

    signal cancelClicked()

    implicitWidth: content.implicitWidth + 12
    implicitHeight: content.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(1, 1, 1, 0.06)

    Row {
        id: content
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        SmallSpinner {
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 10
            implicitHeight: 10
            lineWidth: 1.2
            color: Qt.rgba(1, 1, 1, 0.44)
        }

        Text {
            objectName: "readingChipText"
            anchors.verticalCenter: parent.verticalCenter
            text: "Reading\u2026"
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.44)
        }

        AnswerPressableButton {
            objectName: "readingChipCancelButton"
            anchors.verticalCenter: parent.verticalCenter
            padding: 3
            pressedScale: 0.88
            Accessible.name: qsTr("Stop reading")
            contentItem: Symbol {
                name: "xmark"
                size: 9
                color: Qt.rgba(1, 1, 1, 0.36)
            }
            onClicked: root.cancelClicked()
        }
    }
}
