import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The second brain's settings card: the switch, the things with what is known about each (pin,
// remove), the latest moments and the confirmed clear. Everything is read from the model.
GlassCard {
    id: root

    required property BrainSettingsModel model
    property bool thingsExpanded: false
    property bool showClearConfirm: false

    readonly property color strongWhite: Qt.rgba(1, 1, 1, 0.92)
    readonly property color mediumWhite: Qt.rgba(1, 1, 1, 0.55)
    readonly property color faintWhite: Qt.rgba(1, 1, 1, 0.36)

    icon: "point.3.connected.trianglepath.dotted"
    title: "Second Brain"
    subtitle: model.subtitle

    accessory: GlassPressableButton {
        id: clearButton
        objectName: "clearButton"
        visible: root.model.showsClear
        contentItem: Symbol { name: "trash"; size: 11; color: root.faintWhite }
        onClicked: root.showClearConfirm = true
        GlassTooltip { shown: clearButton.hovered; text: "Clear the second brain" }
    }

    GlassRow {
        Layout.fillWidth: true
        title: "Build a second brain from your conversations"
        description: "Every conversation that teaches Quorvel something durable adds to it: the people, projects and tools involved, what's known about each, and a dated moment for the conversation. It rides along with your questions in a few hundred characters. No Obsidian needed."
        GlassSwitch {
            objectName: "enabledSwitch"
            checked: root.model.enabled
            onToggled: root.model.enabled = checked
            scale: 0.8
        }
    }

    GlassInnerDivider {
        Layout.fillWidth: true
        visible: root.model.enabled
    }

    Text {
        objectName: "emptyState"
        Layout.fillWidth: true
        visible: root.model.showsEmptyState
        text: "Nothing here yet. Finish a conversation that tells Quorvel something about your work or life, and the people, projects and tools in it will appear here."
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: root.faintWhite
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        objectName: "lists"
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        visible: root.model.enabled && !root.model.showsEmptyState
        spacing: 6

        GlassPressableButton {
            objectName: "showThingsButton"
            Layout.fillWidth: true
            visible: !root.thingsExpanded
            onClicked: root.thingsExpanded = true
            contentItem: RowLayout {
                spacing: 8
                Text {
                    objectName: "showThingsLabel"
                    text: root.model.showThingsLabel
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11.5)
                    font.weight: Font.Medium
                    color: root.mediumWhite
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Symbol { name: "chevron.down"; size: 10; color: root.faintWhite }
            }
        }

        Repeater {
            model: root.thingsExpanded ? root.model.things : []
            delegate: ColumnLayout {
                id: thingRow
                required property var modelData
                required property int index
                objectName: "thingRow"
                Layout.fillWidth: true
                spacing: 0
                GlassInnerDivider { Layout.fillWidth: true; visible: thingRow.index > 0 }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 12
                    ColumnLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 3
                        RowLayout {
                            spacing: 6
                            Text {
                                objectName: "thingName"
                                text: thingRow.modelData.name
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(13)
                                font.weight: Font.Medium
                                color: root.strongWhite
                            }
                            Text {
                                objectName: "thingKind"
                                text: thingRow.modelData.kind
                                leftPadding: 6
                                rightPadding: 6
                                topPadding: 2
                                bottomPadding: 2
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(10)
                                font.weight: Font.Medium
                                color: root.faintWhite
                                Rectangle {
                                    anchors.fill: parent
                                    z: -1
                                    radius: height / 2
                                    color: Qt.rgba(1, 1, 1, 0.08)
                                }
                            }
                            Symbol {
                                objectName: "pinMark"
                                visible: thingRow.modelData.pinned
                                name: "pin.fill"
                                size: 9
                                color: root.faintWhite
                            }
                        }
                        Text {
                            objectName: "thingFacts"
                            text: thingRow.modelData.factsLine
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11)
                            color: root.faintWhite
                        }
                        Text {
                            objectName: "thingKnowledge"
                            Layout.fillWidth: true
                            visible: thingRow.modelData.knowledge.length > 0
                            text: thingRow.modelData.knowledge
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11.5)
                            color: root.mediumWhite
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    RowLayout {
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        GlassPressableButton {
                            id: pinButton
                            objectName: "pinButton"
                            implicitWidth: 22
                            implicitHeight: 22
                            contentItem: Symbol {
                                name: thingRow.modelData.pinned ? "pin.slash" : "pin"
                                size: 11
                                color: root.faintWhite
                            }
                            onClicked: root.model.setPinned(thingRow.modelData.id, !thingRow.modelData.pinned)
                            GlassTooltip {
                                shown: pinButton.hovered
                                text: thingRow.modelData.pinned ? "Unpin" : "Keep this on every turn"
                            }
                        }
                        GlassPressableButton {
                            id: removeButton
                            objectName: "removeButton"
                            implicitWidth: 22
                            implicitHeight: 22
                            contentItem: Symbol { name: "trash"; size: 11; color: root.faintWhite }
                            onClicked: root.model.remove(thingRow.modelData.id)
                            GlassTooltip { shown: removeButton.hovered; text: "Remove this thing (its facts stay in Memory)" }
                        }
                    }
                }
            }
        }

        GlassPressableButton {
            objectName: "hideThingsButton"
            Layout.fillWidth: true
            visible: root.thingsExpanded
            onClicked: root.thingsExpanded = false
            contentItem: RowLayout {
                spacing: 8
                Text {
                    text: "Hide"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11.5)
                    font.weight: Font.Medium
                    color: root.mediumWhite
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                Symbol { name: "chevron.up"; size: 10; color: root.faintWhite }
            }
        }

        Text {
            objectName: "momentsHeading"
            visible: root.model.moments.length > 0
            text: "Latest moments"
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            font.weight: Font.Medium
            color: root.mediumWhite
        }
        Repeater {
            model: root.model.moments
            delegate: RowLayout {
                required property var modelData
                objectName: "momentRow"
                Layout.fillWidth: true
                spacing: 8
                Text {
                    Layout.alignment: Qt.AlignTop
                    text: parent.modelData.day
                    font.family: "monospace"
                    font.pointSize: Theme.textSize(11)
                    color: root.faintWhite
                }
                Text {
                    objectName: "momentSummary"
                    Layout.fillWidth: true
                    text: parent.modelData.summary
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11.5)
                    color: root.mediumWhite
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }

    SettingsConfirmation {
        objectName: "clearConfirmation"
        parent: root
        anchors.fill: parent
        visible: root.showClearConfirm
        title: "Clear your second brain?"
        message: "Every thing and moment is removed. The facts in Memory stay, and the brain fills in again from new conversations."
        confirmTitle: "Clear"
        onConfirmed: {
            root.model.clear()
            root.showClearConfirm = false
        }
        onCancelled: root.showClearConfirm = false
    }
}
