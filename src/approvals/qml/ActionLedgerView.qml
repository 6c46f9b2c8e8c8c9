import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// "Actions": the recorded outward actions, newest first. A row opens the action's result; a row
// whose draft can still be used offers to reopen its review. What it shows and does comes from
// `model` (an ActionLedgerViewModel).
Item {
    id: root

    property QtObject model

    implicitWidth: 520
    implicitHeight: 360

    component LedgerText: Text {
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 42
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 8
            Symbol { name: "checklist.checked"; size: 11; color: Qt.rgba(1, 1, 1, 0.5) }
            Text {
                text: "Actions"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.82)
            }
            Rectangle {
                objectName: "waitingCapsule"
                visible: root.model && root.model.waitingCount > 0
                radius: height / 2
                color: Qt.rgba(1, 0.8, 0.35, 0.12)
                implicitWidth: waitingText.implicitWidth + 14
                implicitHeight: waitingText.implicitHeight + 4
                Text {
                    id: waitingText
                    anchors.centerIn: parent
                    text: root.model ? root.model.waitingCount + " waiting" : ""
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 0.8, 0.35, 0.85)
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            PlainClickableButton {
                id: clearButton
                objectName: "clearFinishedButton"
                visible: root.model && root.model.hasRecords
                Accessible.name: "Clear finished"
                onClicked: root.model.clearFinished()
                contentItem: Text {
                    text: "Clear finished"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.42)
                }
                GlassTooltip { shown: clearButton.hovered; text: "Forget this history. Nothing already sent is undone." }
            }
            PlainClickableButton {
                id: closeButton
                objectName: "closeButton"
                Accessible.name: "Close"
                implicitWidth: 18
                implicitHeight: 18
                onClicked: root.model.dismiss()
                contentItem: Symbol { name: "xmark"; size: 10; color: Qt.rgba(1, 1, 1, 0.4) }
                GlassTooltip { shown: closeButton.hovered; text: "Close" }
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Qt.rgba(1, 1, 1, 0.08) }

        ListView {
            id: list
            objectName: "ledgerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: count > 0
            clip: true
            topMargin: 4
            bottomMargin: 4
            model: root.model ? root.model.rows : []
            delegate: Column {
                id: row
                required property var modelData
                width: ListView.view.width

                RowLayout {
                    width: parent.width
                    spacing: 8
                    PlainClickableButton {
                        id: openButton
                        Layout.fillWidth: true
                        enabled: row.modelData.hasDestination
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 9
                        bottomPadding: 9
                        Accessible.name: row.modelData.title
                        onClicked: root.model.open(row.modelData.id)
                        GlassTooltip { shown: openButton.hovered; text: row.modelData.tooltip }
                        contentItem: RowLayout {
                            spacing: 10
                            Symbol {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 1
                                Layout.preferredWidth: 18
                                Layout.preferredHeight: 18
                                name: row.modelData.symbol
                                size: 11
                                color: Qt.rgba(1, 1, 1, 0.42)
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                LedgerText {
                                    Layout.fillWidth: true
                                    text: row.modelData.title
                                    font.pointSize: Theme.textSize(12)
                                    font.weight: Font.Medium
                                    color: Qt.rgba(1, 1, 1, 0.86)
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 5
                                    Rectangle { width: 5; height: 5; radius: 2.5; color: row.modelData.stateColor }
                                    LedgerText { text: row.modelData.statusText; color: row.modelData.stateColor }
                                    LedgerText {
                                        visible: row.modelData.detail.length > 0
                                        text: "·"
                                        color: Qt.rgba(1, 1, 1, 0.2)
                                    }
                                    LedgerText {
                                        Layout.fillWidth: true
                                        visible: row.modelData.detail.length > 0
                                        text: row.modelData.detail
                                        color: Qt.rgba(1, 1, 1, 0.38)
                                    }
                                }
                            }
                            Symbol {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 2
                                Layout.leftMargin: 6
                                visible: row.modelData.hasDestination
                                name: "arrow.up.forward.square"
                                size: 10.5
                                color: Qt.rgba(1, 1, 1, 0.3)
                            }
                        }
                    }
                    PlainClickableButton {
                        visible: row.modelData.reviewTitle.length > 0
                        Layout.rightMargin: 14
                        Accessible.name: row.modelData.reviewTitle
                        onClicked: root.model.reopen(row.modelData.id)
                        contentItem: Text {
                            text: row.modelData.reviewTitle
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11)
                            font.weight: Font.Medium
                            color: Qt.rgba(1, 1, 1, 0.7)
                        }
                    }
                }
                LedgerText {
                    visible: row.modelData.alreadyDone.length > 0
                    x: 42
                    width: parent.width - 56
                    bottomPadding: 8
                    text: row.modelData.alreadyDone
                    color: Qt.rgba(1, 1, 1, 0.45)
                }
                Rectangle { x: 40; width: parent.width - 40; height: 1; color: Qt.rgba(1, 1, 1, 0.05) }
            }
        }

        ColumnLayout {
            objectName: "emptyState"
            Layout.fillWidth: true
            // Its widest line is capped at 300: without this the column takes that as its own cap
            // and sits at the left, not across the list.
            Layout.maximumWidth: Number.POSITIVE_INFINITY
            Layout.fillHeight: true
            visible: list.count === 0
            spacing: 7
            Item { Layout.fillHeight: true }
            Symbol { objectName: "emptyStateSymbol"; Layout.alignment: Qt.AlignHCenter; name: "tray"; size: 20; color: Qt.rgba(1, 1, 1, 0.22) }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Nothing yet"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.55)
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 300
                text: "Slack replies, pull requests, saved notes and captured tasks land here with a link you can open later."
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                lineHeight: 1.15
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                color: Qt.rgba(1, 1, 1, 0.34)
            }
            Item { Layout.fillHeight: true }
        }
    }
}
