import QtQuick
import Quorvel

// The applications the query names, one row each; a row opens its application. The highlighted
// row (keyboard moves) is scrolled to the middle of the list.
Rectangle {
    id: root

    property QtObject viewState
    readonly property var rows: viewState ? viewState.applicationRows : []

    radius: 18
    color: Qt.rgba(18 / 255, 20 / 255, 28 / 255, 0.92)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.1)
    implicitHeight: Math.min(60 * rows.length + 24, 372)

    ListView {
        id: list
        objectName: "launcherList"
        anchors.fill: parent
        anchors.margins: 12
        clip: true
        model: root.rows
        currentIndex: root.viewState ? root.viewState.highlightedIndex : -1
        highlightFollowsCurrentItem: false
        onCurrentIndexChanged: {
            if (currentIndex >= 0 && currentIndex < count && root.viewState
                    && root.viewState.scrollsToHighlight(count))
                positionViewAtIndex(currentIndex, ListView.Center)
        }
        delegate: AnswerPressableButton {
            id: row
            required property var modelData
            required property int index
            objectName: "launcherRow_" + index
            width: list.width
            height: 60
            pressedScale: 0.98
            tooltip: modelData.tooltip
            Accessible.name: modelData.tooltip
            onClicked: root.viewState.launchApplication(index)
            background: Rectangle {
                radius: 12
                color: row.index === list.currentIndex || row.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            }
            contentItem: Row {
                spacing: 12
                leftPadding: 12
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "macwindow"
                    size: 22
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(14)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.9)
                }
            }
        }
    }
}
