import QtQuick
import QtQuick.Templates as T
import Quorvel

// One item a source found: title and detail; an openable one shows an arrow and opens its address
// with the desktop, one without an address does nothing.
T.AbstractButton {
    id: root

    property var item: ({})
    readonly property bool openable: item && item.url ? item.url.length > 0 : false

    objectName: "contextItem_" + (item ? item.id : "")
    implicitHeight: content.implicitHeight + 12
    hoverEnabled: true
    focusPolicy: Qt.TabFocus // a click leaves the keys with the composer
    Accessible.name: item ? item.title : ""
    onClicked: if (openable) AnswerView.openLink(item.url)

    background: Rectangle {
        color: root.hovered && root.openable ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    contentItem: Item {
        Row {
            id: content
            x: 11
            y: 6
            width: parent.width - 22
            spacing: 8
            Column {
                width: content.width - (arrow.visible ? arrow.width + 14 : 0)
                spacing: 2
                Text {
                    width: parent.width
                    text: root.item.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11.5)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.82)
                }
                Text {
                    visible: text.length > 0
                    width: parent.width
                    text: root.item.detail
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    color: Qt.rgba(1, 1, 1, 0.4)
                }
            }
            Symbol {
                id: arrow
                objectName: "itemArrow"
                visible: root.openable
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.up.right"
                size: 9
                color: Qt.rgba(1, 1, 1, root.hovered ? 0.7 : 0.22)
            }
        }
    }
    ClickableCursor { active: root.openable }
    GlassTooltip {
        shown: root.hovered
        text: root.item.tooltip
    }
}
