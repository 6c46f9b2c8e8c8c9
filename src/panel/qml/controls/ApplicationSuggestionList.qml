import QtQuick
import QtQuick.Controls
import Quorvel

// The installed applications the composer text names: up to six rows with icon and name; the
// highlighted one shows "Open" and its key cap. A click, Return or Tab opens it.
ListView {
    id: root

    property QtObject viewState
    property QtObject controls
    readonly property int highlighted: viewState ? viewState.highlightedIndex : 0

    objectName: "applicationList"
    model: controls ? controls.applications : []
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    topMargin: 12
    bottomMargin: 12
    implicitHeight: count * 60 + 24
    onHighlightedChanged: {
        if (viewState && viewState.scrollsToHighlight(count))
            positionViewAtIndex(highlighted, ListView.Center)
    }

    delegate: AbstractButton {
        id: row
        required property var modelData
        required property int index
        readonly property bool isHighlighted: index === root.highlighted
        width: ListView.view.width
        height: 60
        hoverEnabled: true
        focusPolicy: Qt.TabFocus // a click leaves the keys with the composer
        Accessible.name: modelData.tooltip
        PanelToolTip {
            target: row
            shown: row.hovered
            text: modelData.tooltip
        }
        onClicked: root.controls.openApplication(index)
        HoverHandler {
            onPointChanged: {
                const p = row.mapToGlobal(point.position.x, point.position.y)
                root.viewState.hoverSuggestion(row.index, p.x, p.y)
            }
        }
        background: Rectangle {
            x: 12
            width: parent.width - 24
            height: parent.height
            radius: 23
            color: row.isHighlighted ? Qt.rgba(1, 1, 1, 0.055) : "transparent"
        }
        contentItem: Item {
            Row {
                x: 26
                spacing: 16
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    width: 36
                    height: 36
                    source: row.modelData.icon
                    smooth: true
                    mipmap: true
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: row.modelData.name
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(16)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, row.isHighlighted ? 0.96 : 0.9)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Row {
                visible: row.isHighlighted
                spacing: 6
                anchors.right: parent.right
                anchors.rightMargin: 26
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: qsTr("Open")
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.4)
                    anchors.verticalCenter: parent.verticalCenter
                }
                KeyCap { text: "↵" }
            }
        }
    }
}
