import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// "Choose What to Capture": the displays and windows the panel can attach, as a grid of
// thumbnails. `picker` (a ScreenPickerModel) holds the list, the selection and the actions; this
// window draws them and closes when the picker says it is done.
ApplicationWindow {
    id: root

    required property QtObject picker
    property bool done: false

    title: "Choose What to Capture"
    width: 640
    height: 480
    minimumWidth: 560
    minimumHeight: 400
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    color: Qt.rgba(0.10, 0.10, 0.12, 1)

    Connections {
        target: root.picker
        function onFinished() { root.done = true }
    }
    onClosing: {
        if (!root.done) {
            root.done = true
            root.picker.cancel()
        }
    }
    Component.onCompleted: root.picker.reload()

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: root.picker.cancel()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.picker.canAdd
        onActivated: root.picker.add()
    }

    // The dark backdrop: black at 45% over the window, a faint highlight at the top.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.05) }
            GradientStop { position: 0.5; color: "transparent" }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 18
            Layout.bottomMargin: 14
            spacing: 10
            Rectangle {
                implicitWidth: 26
                implicitHeight: 26
                radius: 7
                border.width: 0.5
                border.color: Qt.rgba(1, 1, 1, 0.12)
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.15) }
                    GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.06) }
                }
                Symbol {
                    anchors.centerIn: parent
                    name: "viewfinder"
                    size: 12
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
            }
            ColumnLayout {
                spacing: 2
                Text {
                    text: "Choose what to capture"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(15)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
                Text {
                    text: "Pick one or more screens or windows to add as context for your next message."
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11.5)
                    color: Qt.rgba(1, 1, 1, 0.36)
                }
            }
            Item { Layout.fillWidth: true }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.07) }

        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "loadingState"
                anchors.centerIn: parent
                spacing: 10
                visible: opacity > 0
                opacity: root.picker.loading ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                SmallSpinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 16
                    height: 16
                    color: Qt.rgba(1, 1, 1, 0.55)
                }
                Text {
                    text: "Looking for screens and windows…"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12)
                    color: Qt.rgba(1, 1, 1, 0.36)
                }
            }

            Column {
                objectName: "emptyState"
                anchors.centerIn: parent
                spacing: 10
                visible: opacity > 0
                opacity: !root.picker.loading && root.picker.items.length === 0 ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                Symbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "rectangle.dashed"
                    size: 26
                    color: Qt.rgba(1, 1, 1, 0.36)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Nothing capturable right now."
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12.5)
                    color: Qt.rgba(1, 1, 1, 0.55)
                }
                GlassSecondaryButton {
                    objectName: "tryAgainButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Try Again"
                    onClicked: root.picker.reload()
                }
            }

            GridView {
                id: grid
                objectName: "itemGrid"
                anchors.fill: parent
                anchors.margins: 20
                visible: !root.picker.loading && root.picker.items.length > 0
                clip: true
                model: root.picker.items
                // One adaptive column 156 to 190 wide, 16 between cells, 18 between rows.
                readonly property int columns: Math.max(1, Math.floor((width + 16) / (156 + 16)))
                cellWidth: Math.min(190 + 16, width / columns)
                cellHeight: 96 + 12 + 40 + 18
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                delegate: GlassAppear {
                    id: cell
                    required property var modelData
                    required property int index
                    readonly property bool selected: root.picker.selected.indexOf(modelData.id) >= 0
                    readonly property bool disabled: {
                        root.picker.selected
                        return root.picker.isDisabled(modelData.id)
                    }
                    width: grid.cellWidth - 16
                    height: grid.cellHeight - 18
                    opacity: disabled ? 0.4 : 1

                    GlassPressableButton {
                        objectName: "cell-" + cell.modelData.id
                        anchors.fill: parent
                        enabled: !cell.disabled
                        pressedScale: 0.97
                        onClicked: root.picker.toggle(cell.modelData.id)
                        PanelToolTip.visible: hovered
                        PanelToolTip.text: cell.modelData.tooltip
                        Accessible.name: cell.modelData.title
                        Accessible.checkable: true
                        Accessible.checked: cell.selected

                        background: Rectangle {
                            radius: 12
                            color: cell.selected ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
                        }
                        contentItem: Column {
                            padding: 6
                            spacing: 8
                            Item {
                                width: 156
                                height: 96
                                Image {
                                    anchors.fill: parent
                                    source: cell.modelData.thumbnail
                                    fillMode: Image.PreserveAspectCrop
                                    asynchronous: true
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 9
                                    color: "transparent"
                                    border.width: cell.selected ? 2 : 1
                                    border.color: cell.selected ? Qt.rgba(1, 1, 1, 0.9) : Qt.rgba(1, 1, 1, 0.085)
                                }
                                Rectangle {
                                    anchors.top: parent.top
                                    anchors.right: parent.right
                                    anchors.margins: 7 - 3
                                    width: 22
                                    height: 22
                                    radius: 11
                                    color: Qt.rgba(0, 0, 0, 0.32)
                                    Symbol {
                                        anchors.centerIn: parent
                                        name: cell.selected ? "checkmark.circle.fill" : "circle"
                                        size: 16
                                        color: cell.selected ? "white" : Qt.rgba(1, 1, 1, 0.7)
                                    }
                                }
                            }
                            Column {
                                width: 156
                                spacing: 1
                                Row {
                                    spacing: 5
                                    Image {
                                        width: 13
                                        height: 13
                                        visible: cell.modelData.appIcon !== ""
                                        source: cell.modelData.appIcon
                                    }
                                    Symbol {
                                        width: 13
                                        visible: cell.modelData.appIcon === ""
                                        name: "display"
                                        size: 11
                                        color: Qt.rgba(1, 1, 1, 0.36)
                                    }
                                    Text {
                                        width: 156 - 18
                                        text: cell.modelData.title
                                        elide: Text.ElideRight
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(11.5)
                                        font.weight: Font.Medium
                                        color: Qt.rgba(1, 1, 1, 0.92)
                                    }
                                }
                                Text {
                                    visible: cell.modelData.showsSubtitle
                                    leftPadding: 18
                                    width: 156
                                    text: cell.modelData.subtitle
                                    elide: Text.ElideRight
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(10.5)
                                    color: Qt.rgba(1, 1, 1, 0.36)
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.07) }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 12

            Rectangle {
                objectName: "selectionCount"
                visible: !root.picker.limitReached && root.picker.statusText !== ""
                implicitWidth: countText.implicitWidth + 18
                implicitHeight: countText.implicitHeight + 8
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.08)
                Text {
                    id: countText
                    anchors.centerIn: parent
                    text: root.picker.statusText
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.55)
                }
            }
            Row {
                objectName: "limitNotice"
                visible: root.picker.limitReached
                spacing: 5
                readonly property color amber: Qt.rgba(1.0, 0.8, 0.35, 0.9)
                Symbol { name: "exclamationmark.circle.fill"; size: 11; color: parent.amber }
                Text {
                    text: root.picker.statusText
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    font.weight: Font.Medium
                    color: parent.amber
                }
            }
            Item { Layout.fillWidth: true }
            GlassSecondaryButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: root.picker.cancel()
            }
            // The compact primary button: a capsule 30 high, black label on white.
            GlassButtonBase {
                id: addButton
                objectName: "addButton"
                enabled: root.picker.canAdd
                text: root.picker.addLabel
                implicitWidth: addLabel.implicitWidth + 28
                implicitHeight: 30
                scale: pressed ? 0.97 : 1
                opacity: pressed ? 0.85 : 1
                onClicked: root.picker.add()
                contentItem: Row {
                    id: addLabel
                    leftPadding: 14
                    rightPadding: 14
                    spacing: 5
                    readonly property color ink: Qt.rgba(0, 0, 0, addButton.enabled ? 0.82 : 0.3)
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "plus"; size: 12.5; color: addLabel.ink }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: addButton.text
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12.5)
                        font.weight: Font.DemiBold
                        color: addLabel.ink
                    }
                }
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, !addButton.enabled ? 0.22 : addButton.hoveredLook ? 0.95 : 0.88)
                }
            }
        }
    }
}
