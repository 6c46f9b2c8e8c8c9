import QtQuick
import QtQuick.Controls
import Quorvel

// What travels with the next message, under the bar before the first message: the chips of the
// window, project and accounts with a button that hides them for the conversation, or, with fewer
// than two chips or once hidden, the single "Reading …" line.
Item {
    id: root

    property QtObject viewState
    readonly property bool strip: viewState ? viewState.showsContextChipStrip : false
    readonly property var chips: viewState ? viewState.contextChips : []

    implicitHeight: 36

    Row {
        objectName: "capturedContextLine"
        visible: !root.strip
        x: 14
        width: root.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        HoverHandler { id: lineHover }
        GlassTooltip {
            shown: lineHover.hovered
            text: root.viewState ? root.viewState.capturedContextTooltip : ""
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.viewState ? root.viewState.capturedContextSymbol : ""
            size: 11
            color: Qt.rgba(1, 1, 1, 0.42)
        }
        Text {
            objectName: "capturedContextText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 30
            text: root.viewState ? root.viewState.capturedContextLine : ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.52)
        }
    }

    Item {
        objectName: "contextChipStrip"
        visible: root.strip
        x: 14
        width: root.width - 28
        height: parent.height
        Flickable {
            id: scroller
            anchors.left: parent.left
            anchors.right: hide.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            height: chipRow.implicitHeight + 2
            contentWidth: chipRow.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Row {
                id: chipRow
                y: 1
                spacing: 6
                Repeater {
                    model: root.chips
                    delegate: AnswerPressableButton {
                        id: chip
                        required property var modelData
                        objectName: "contextChip_" + modelData.kind
                        pressedScale: 0.96
                        tooltip: modelData.detail
                        leftPadding: 8
                        rightPadding: 8
                        topPadding: 3.5
                        bottomPadding: 3.5
                        Accessible.name: modelData.label
                        onClicked: root.viewState.openContextChip(modelData.kind)
                        background: Rectangle {
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.05)
                            border.width: 0.5
                            border.color: Qt.rgba(1, 1, 1, 0.08)
                        }
                        contentItem: Row {
                            spacing: 5
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: chip.modelData.symbol
                                size: 9
                                color: Qt.rgba(1, 1, 1, 0.4)
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.label
                                maximumLineCount: 1
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(11)
                                font.weight: Font.Medium
                                color: Qt.rgba(1, 1, 1, 0.6)
                            }
                        }
                    }
                }
            }
        }
        AnswerPressableButton {
            id: hide
            objectName: "hideContextStrip"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            pressedScale: 0.96
            tooltip: "Hide this for this conversation"
            Accessible.name: tooltip
            onClicked: root.viewState.dismissContextStrip()
            contentItem: DismissGlyph {
                size: 9
                glyphOpacity: 0.36
            }
        }
    }
}
