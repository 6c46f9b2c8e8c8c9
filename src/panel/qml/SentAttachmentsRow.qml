import QtQuick
import Quorvel

// The files sent with a request, in its bubble above the text: one capsule each with the
// document symbol and the file's name (at most 150 wide, cut in the middle).
Row {
    id: root

    // The names of the files, in the order attached.
    property var names: []

    visible: names.length > 0
    spacing: 6

    Repeater {
        model: root.names

        Rectangle {
            required property string modelData
            objectName: "sentAttachment"
            width: label.implicitWidth + 16
            height: label.implicitHeight + 8
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.08)
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.12)
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData

            Row {
                id: label
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "doc.fill"
                    size: 10
                    color: Qt.rgba(1, 1, 1, 0.5)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 150)
                    text: modelData
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.72)
                }
            }
        }
    }
}
