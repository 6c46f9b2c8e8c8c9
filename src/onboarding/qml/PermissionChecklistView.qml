import QtQuick
import Quorvel

// The rows of the desktop permissions, each with its state and its button.
Rectangle {
    id: root
    property QtObject model
    readonly property color green: "#30d158"
    width: parent ? parent.width : 440
    height: rows.implicitHeight
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.035)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.08)
    Column {
        id: rows
        x: 16
        width: parent.width - 32
        Repeater {
            model: root.model ? root.model.rows : []
            Column {
                id: entry
                required property var modelData
                required property int index
                width: rows.width
                Rectangle {
                    visible: entry.index > 0
                    x: 43; width: parent.width - 43; height: 1
                    color: Qt.rgba(1, 1, 1, 0.065)
                }
                Item {
                    width: parent.width
                    height: Math.max(82, texts.implicitHeight + 24)
                    Rectangle {
                        id: icon
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30; height: 30; radius: 15
                        color: Qt.rgba(1, 1, 1, entry.modelData.granted ? 0.09 : 0.045)
                        Symbol {
                            anchors.centerIn: parent
                            name: entry.modelData.icon; size: 12
                            color: Qt.rgba(1, 1, 1, entry.modelData.granted ? 0.72 : 0.42)
                        }
                    }
                    Column {
                        id: texts
                        anchors.left: icon.right; anchors.leftMargin: 13
                        anchors.right: button.left; anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Row {
                            spacing: 7
                            Text {
                                text: entry.modelData.title
                                font.pointSize: Theme.textSize(12); font.weight: Font.DemiBold
                                color: Qt.rgba(1, 1, 1, 0.92)
                            }
                            Symbol {
                                visible: entry.modelData.granted
                                name: "checkmark.circle.fill"; size: 10
                                color: Qt.rgba(root.green.r, root.green.g, root.green.b, 0.78)
                            }
                        }
                        Text {
                            width: parent.width
                            text: entry.modelData.detail
                            wrapMode: Text.WordWrap
                            font.pointSize: Theme.textSize(10.5)
                            color: Qt.rgba(1, 1, 1, 0.36)
                        }
                    }
                    PlainClickableButton {
                        id: button
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        height: 28
                        leftPadding: 10; rightPadding: 10
                        enabled: !entry.modelData.granted
                        background: Rectangle {
                            radius: 7
                            color: Qt.rgba(1, 1, 1, entry.modelData.granted ? 0.035 : 0.09)
                            border.width: 0.5
                            border.color: Qt.rgba(1, 1, 1, entry.modelData.granted ? 0.05 : 0.12)
                        }
                        contentItem: Text {
                            text: entry.modelData.buttonTitle
                            verticalAlignment: Text.AlignVCenter
                            font.pointSize: Theme.textSize(10.5); font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, entry.modelData.granted ? 0.38 : 0.82)
                        }
                        onClicked: root.model.request(entry.index)
                    }
                }
            }
        }
    }
}
