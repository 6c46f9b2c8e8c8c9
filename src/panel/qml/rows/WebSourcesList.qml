import QtQuick
import Quorvel

// The numbered web pages an answer cited, headed "SOURCES"; a row opens its page with the desktop,
// a row whose address is not an openable link does nothing.
Column {
    id: root

    property var sources: []

    spacing: 5
    topPadding: 2

    Text {
        text: "Sources"
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10)
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        color: Qt.rgba(1, 1, 1, 0.3)
    }

    Repeater {
        model: root.sources
        delegate: AnswerPressableButton {
            id: row
            required property var modelData
            objectName: "sourceRow_" + modelData.number
            width: Math.min(implicitWidth, root.width)
            pressedScale: 0.96
            tooltip: modelData.url
            Accessible.name: modelData.caption
            onClicked: if (modelData.link.length > 0) AnswerView.openLink(modelData.link)
            contentItem: Row {
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.number
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.34)
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "link"
                    size: 9
                    color: Qt.rgba(1, 1, 1, 0.4)
                }
                Text {
                    objectName: "sourceCaption"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, root.width - 50)
                    text: row.modelData.caption
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
            }
        }
    }
}
