import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The Edge Docks card: the two dock switches, the tracked-work row and the accent picker.
ColumnLayout {
    id: root

    required property SettingsView model
    readonly property var cards: model.preferenceCards

    spacing: 10

    SettingsPreferenceSwitchRow {
        title: qsTr("Schedule on the left edge")
        description: qsTr("Push the pointer against the left edge of the screen for the day on a 24-hour timeline: join a call, open an event, or drag down the spine to book time.")
        checked: root.cards.scheduleDockEnabled
        onToggled: on => root.cards.scheduleDockEnabled = on
    }
    GlassInnerDivider { Layout.fillWidth: true }
    SettingsPreferenceSwitchRow {
        objectName: "todosDockSwitch"
        title: qsTr("To-dos on the right edge")
        description: qsTr("Push the pointer against the right edge of the screen to open your notes, your Linear issues, and one repository's GitHub work — all on one card, filtered by the chips across the top.")
        checked: root.cards.todosDockEnabled
        onToggled: on => root.cards.todosDockEnabled = on
    }
    GlassInnerDivider { Layout.fillWidth: true; visible: root.cards.todosDockEnabled }
    GlassRow {
        objectName: "trackedWorkRow"
        Layout.fillWidth: true
        Layout.minimumHeight: 38
        visible: root.cards.todosDockEnabled
        title: qsTr("Tracked work on the to-do card")
        description: root.cards.trackedWorkDescription
        GlassSecondaryButton {
            text: root.cards.trackedWorkButtonTitle
            onClicked: root.cards.openTrackedWork()
        }
    }
    GlassInnerDivider { Layout.fillWidth: true }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        SettingsValueRow { title: qsTr("Dock accent"); value: root.cards.dockAccentLabel; keyCap: false }
        RowLayout {
            spacing: 10
            Repeater {
                model: root.cards.dockAccents
                delegate: AbstractButton {
                    required property var modelData
                    objectName: "accent-" + modelData.raw
                    implicitWidth: 28
                    implicitHeight: 28
                    Accessible.name: modelData.label
                    PanelToolTip.text: modelData.label
                    PanelToolTip.visible: hovered
                    onClicked: root.cards.setDockAccent(modelData.raw)
                    background: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            radius: 9
                            color: modelData.color
                            border.width: 0.5
                            border.color: Qt.rgba(1, 1, 1, 0.20)
                        }
                        Rectangle {
                            anchors.centerIn: parent
                            width: 26
                            height: 26
                            radius: 13
                            color: "transparent"
                            border.width: 1.5
                            border.color: Qt.rgba(1, 1, 1, 0.85)
                            opacity: modelData.selected ? 1 : 0
                        }
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Colours the current time, a selected event, and a ticked note on the two edge docks. Individual to-dos can be tagged with their own colour from the note editor.")
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Theme.textTertiary
            lineHeight: 1.5
            wrapMode: Text.Wrap
        }
    }
}
