import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The review inbox: one card per waiting plan, newest first, with where it would go, why it
// waits, and the user's choices. What each control does lives in OrganizerInboxModel.
Item {
    id: root

    property OrganizerInboxModel model
    signal closeRequested()

    implicitWidth: 620
    implicitHeight: 640
    width: 620
    height: 640
    focus: true
    Keys.onReturnPressed: root.closeRequested()
    Keys.onEnterPressed: root.closeRequested()

    component Line: Text {
        font.family: Theme.fontFamily
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    component Chip: Rectangle {
        property alias text: chipText.text
        implicitWidth: chipText.implicitWidth + 12
        implicitHeight: chipText.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.06)
        Text {
            id: chipText
            anchors.centerIn: parent
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.36)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 18
            Layout.bottomMargin: 14
            spacing: 3
            Line { text: "Inbox"; font.pointSize: Theme.textSize(15); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.92) }
            Line { objectName: "inboxSubtitle"; text: root.model.subtitle; font.pointSize: Theme.textSize(11.5); color: Qt.rgba(1, 1, 1, 0.36) }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.07) }

        ColumnLayout {
            objectName: "inboxPlaceholder"
            visible: root.model.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8
            Item { Layout.fillHeight: true }
            Symbol { Layout.alignment: Qt.AlignHCenter; name: "tray"; size: 26; color: Qt.rgba(1, 1, 1, 0.36) }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Everything Quorvel was sure about has already been filed."
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                color: Qt.rgba(1, 1, 1, 0.36)
            }
            Item { Layout.fillHeight: true }
        }

        ScrollView {
            visible: !root.model.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            contentWidth: availableWidth
            ColumnLayout {
                width: parent.width
                spacing: 14
                Item { implicitHeight: 4 }
                Repeater {
                    objectName: "inboxCards"
                    model: root.model.cards
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.leftMargin: 18
                        Layout.rightMargin: 18
                        implicitHeight: cardColumn.implicitHeight + 28
                        radius: 12
                        color: Qt.rgba(1, 1, 1, 0.04)
                        border.width: 0.75
                        border.color: Qt.rgba(1, 1, 1, 0.07)
                        opacity: modelData.busy ? 0.5 : 1

                        ColumnLayout {
                            id: cardColumn
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 10
                            RowLayout {
                                spacing: 8
                                Line { text: card.modelData.title; font.pointSize: Theme.textSize(13); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.92) }
                                Item { Layout.minimumWidth: 8 }
                                Chip { text: card.modelData.confidence }
                                Chip { text: card.modelData.processing }
                            }
                            Line { text: card.modelData.summary; font.pointSize: Theme.textSize(12); color: Qt.rgba(1, 1, 1, 0.55) }
                            RowLayout {
                                spacing: 6
                                Symbol { name: "arrow.turn.down.right"; size: 10; color: Qt.rgba(1, 1, 1, 0.36) }
                                Line {
                                    text: card.modelData.destination
                                    font.family: Theme.monoFontFamily
                                    font.pointSize: Theme.textSize(11.5)
                                    color: Qt.rgba(1, 1, 1, 0.55)
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                            }
                            Flow {
                                visible: card.modelData.chips.length > 0
                                Layout.fillWidth: true
                                spacing: 6
                                Repeater { model: card.modelData.chips; delegate: Chip { required property string modelData; text: modelData } }
                            }
                            ColumnLayout {
                                visible: card.modelData.reasons.length > 0
                                spacing: 2
                                Repeater {
                                    model: card.modelData.reasons
                                    delegate: Line {
                                        required property string modelData
                                        text: "\u2022 " + modelData
                                        font.pointSize: Theme.textSize(11)
                                        color: Qt.rgba(1, 1, 1, 0.36)
                                    }
                                }
                            }
                            Rectangle {
                                visible: card.modelData.hasConflict
                                Layout.fillWidth: true
                                implicitHeight: conflictColumn.implicitHeight + 20
                                radius: 8
                                color: Qt.rgba(1, 0.6, 0, 0.08)
                                ColumnLayout {
                                    id: conflictColumn
                                    anchors.fill: parent
                                    anchors.margins: 10
                                    spacing: 8
                                    Line { text: card.modelData.conflictTitle; font.pointSize: Theme.textSize(12); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.92) }
                                    Line { text: card.modelData.basis; font.pointSize: Theme.textSize(11); color: Qt.rgba(1, 1, 1, 0.36) }
                                    Repeater {
                                        model: [["Your vault says", card.modelData.existingClaim], ["This says", card.modelData.newClaim]]
                                        delegate: RowLayout {
                                            required property var modelData
                                            spacing: 6
                                            Text { Layout.preferredWidth: 84; Layout.alignment: Qt.AlignTop; text: modelData[0]; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.36) }
                                            Line { text: modelData[1]; font.pointSize: Theme.textSize(11.5); color: Qt.rgba(1, 1, 1, 0.55) }
                                        }
                                    }
                                    RowLayout {
                                        spacing: 8
                                        Repeater {
                                            model: [["Keep existing", "keep"], ["Update", "update"], ["Merge", "merge"], ["Archive old", "archive"]]
                                            delegate: GlassSecondaryButton {
                                                required property var modelData
                                                text: modelData[0]
                                                onClicked: root.model.resolve(card.modelData.id, modelData[1])
                                            }
                                        }
                                        Item { Layout.fillWidth: true }
                                        GlassSecondaryButton { text: "Discard"; onClicked: root.model.discard(card.modelData.id) }
                                    }
                                    Line {
                                        text: "Nothing is overwritten either way — an update appends the new version and records what it superseded."
                                        font.pointSize: Theme.textSize(10.5)
                                        color: Qt.rgba(1, 1, 1, 0.36)
                                    }
                                }
                            }
                            RowLayout {
                                visible: !card.modelData.hasConflict
                                spacing: 8
                                GlassSecondaryButton { text: "Save"; onClicked: root.model.save(card.modelData.id) }
                                GlassSecondaryButton {
                                    text: "Move to…"
                                    Layout.preferredWidth: 96
                                    onClicked: moveMenu.open()
                                    Menu {
                                        id: moveMenu
                                        Repeater {
                                            model: card.modelData.moveTargets
                                            delegate: MenuItem {
                                                required property var modelData
                                                text: modelData.name
                                                onTriggered: root.model.moveTo(card.modelData.id, modelData.id)
                                            }
                                        }
                                    }
                                }
                                GlassSecondaryButton {
                                    text: "File as…"
                                    Layout.preferredWidth: 96
                                    onClicked: categoryMenu.open()
                                    Menu {
                                        id: categoryMenu
                                        Repeater {
                                            model: root.model.categories
                                            delegate: MenuItem {
                                                required property string modelData
                                                text: modelData
                                                onTriggered: root.model.fileAs(card.modelData.id, modelData)
                                            }
                                        }
                                    }
                                }
                                Item { Layout.fillWidth: true }
                                GlassSecondaryButton { text: "Don't Save"; onClicked: root.model.discard(card.modelData.id) }
                            }
                        }
                    }
                }
                Item { implicitHeight: 4 }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.07) }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            GlassSecondaryButton {
                objectName: "clearAllButton"
                visible: !root.model.isEmpty
                text: "Clear All"
                onClicked: root.model.clearAll()
            }
            Item { Layout.fillWidth: true }
            GlassSecondaryButton { objectName: "doneButton"; text: "Done"; onClicked: root.closeRequested() }
        }
    }
}
