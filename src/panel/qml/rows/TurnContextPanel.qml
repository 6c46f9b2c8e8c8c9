import QtQuick
import Quorvel

// The unfolded panel of one source under an answer: its header (mark, title, last activity, item
// summary), then the first six items or the earlier activity lines.
Rectangle {
    id: root

    property var context: ({})
    readonly property color tint: context && context.tint ? context.tint : "white"
    readonly property var items: context && context.items ? context.items : []

    implicitHeight: column.implicitHeight
    height: implicitHeight
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.03)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.08)

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.12) }
            GradientStop { position: 1; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.02) }
        }
    }

    Column {
        id: column
        width: parent.width

        Item {
            width: column.width
            height: header.implicitHeight + 18
            Row {
                id: header
                x: 11
                y: 9
                width: parent.width - 22
                spacing: 9
                SourceMark {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 20
                    source: root.context.source
                    logoAsset: root.context.logoAsset
                    symbol: root.context.symbol
                    tint: root.tint
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: header.width - 29 - (summary.visible ? summary.implicitWidth : 0) - 17
                    spacing: 1
                    Text {
                        text: root.context.title
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12)
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.9)
                    }
                    Text {
                        objectName: "panelSubtitle"
                        width: parent.width
                        text: root.context.subtitle
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10.5)
                        color: Qt.rgba(1, 1, 1, 0.42)
                    }
                }
                Text {
                    id: summary
                    objectName: "panelSummary"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.items.length > 0
                    text: root.context.summary
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.36)
                }
            }
        }

        Rectangle {
            visible: root.items.length > 0
            width: column.width
            height: 0.5
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        Item { visible: root.items.length > 0; width: 1; height: 3 }
        Repeater {
            model: root.items
            delegate: ContextItemRow {
                required property var modelData
                width: column.width
                item: modelData
            }
        }
        Item { visible: root.items.length > 0; width: 1; height: 3 }
        Text {
            objectName: "moreItems"
            visible: root.context.moreText.length > 0
            x: 11
            bottomPadding: 8
            text: root.context.moreText
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.34)
        }
        Column {
            objectName: "activityLines"
            visible: root.context.activityLines.length > 0
            x: 11
            width: column.width - 22
            bottomPadding: 9
            spacing: 3
            Repeater {
                model: root.context.activityLines
                delegate: Text {
                    required property string modelData
                    width: parent.width
                    text: modelData
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    color: Qt.rgba(1, 1, 1, 0.42)
                }
            }
        }
    }
}
