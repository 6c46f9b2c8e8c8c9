import QtQuick
import Quorvel

// The icon row at the right end of the main bar: Projects, History, Attach, Capture, Web,
// Settings (with the update dot), Pin and the model menu. Dictation keeps its own button.
Row {
    id: root

    property QtObject controls
    property Item labelSpace
    readonly property var look: controls ? controls.toolbar : ({})

    spacing: 2

    SpotlightToolButton {
        objectName: "projectsTab"
        title: qsTr("Projects")
        symbol: "folder"
        symbolOpacity: root.look.projectsActive ? 0.72 : 0.28
        labels: root.controls ? root.controls.toolLabels : null
        labelSpace: root.labelSpace
        onClicked: root.controls.toggleSheet("projects")
    }
    SpotlightToolButton {
        objectName: "historyTab"
        title: qsTr("History")
        symbol: "clock"
        symbolOpacity: root.look.historyActive ? 0.72 : 0.28
        labels: root.controls ? root.controls.toolLabels : null
        labelSpace: root.labelSpace
        onClicked: root.controls.toggleSheet("history")
    }
    ComposerToolButtons {
        controls: root.controls
        labelSpace: root.labelSpace
        showsExpand: false
    }
    SpotlightToolButton {
        id: settings
        objectName: "settingsButton"
        title: root.look.settingsTitle || qsTr("Settings")
        symbol: "gearshape"
        symbolSize: 12
        symbolOpacity: root.look.updateAvailable ? 0.55 : 0.28
        labels: root.controls ? root.controls.toolLabels : null
        labelSpace: root.labelSpace
        onClicked: root.controls.openSettingsFromToolbar()
        Rectangle {
            visible: !!root.look.updateAvailable
            width: 4
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.9)
            x: settings.width / 2 + 6 + 2.5 - 2
            y: settings.height / 2 - 6 - 1.5 - 2
        }
    }
    SpotlightToolButton {
        objectName: "pinButton"
        title: root.look.pinTitle || qsTr("Pin")
        symbol: root.look.pinSymbol || "pin"
        symbolSize: 12
        symbolOpacity: root.controls && root.controls.isPinned ? 0.72 : 0.28
        labels: root.controls ? root.controls.toolLabels : null
        labelSpace: root.labelSpace
        onClicked: root.controls.togglePin()
    }
    ComposerModelMenu {
        controls: root.controls
        anchors.verticalCenter: parent.verticalCenter
    }
}
