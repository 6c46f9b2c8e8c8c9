import QtQuick
import QtQuick.Controls
import Quorvel

// The chips in front of the composer field: the open project (its name opens the projects
// screen, ✕ leaves it), the armed skill or command (✕ empties the query) and the sources the
// message names with "@". Given less room than they want, the project's name is shortened
// first (down to a short stub); the other chips keep their size.
Item {
    id: root

    property QtObject controls
    readonly property var skill: controls ? controls.skillChip : ({ visible: false })
    readonly property var command: controls ? controls.commandChip : ({ visible: false })
    readonly property var sources: controls ? controls.sourcesChip : ({ visible: false })
    readonly property var project: controls ? controls.projectChip : ({ visible: false })

    readonly property real spacing: 6
    // What the chips take at their full size, and at the least with the project's name shortened.
    // (Read from the chips' own flags: an item's `visible` is false while the whole row is hidden.)
    readonly property real othersWidth: (skill.visible ? skillChip.width + spacing : 0)
        + (command.visible ? commandChip.width + spacing : 0)
        + (sources.visible ? sourcesChip.width + spacing : 0)
    readonly property real projectNaturalWidth: project.visible
        ? Math.min(projectNameButton.leftPadding + projectFolder.width + projectNameRow.spacing
                   + Math.min(projectName.implicitWidth, 180) + projectNameButton.rightPadding
                   + leaveButton.implicitWidth, 220) : 0
    readonly property real projectLeastWidth: Math.min(projectNaturalWidth, 72)
    readonly property real minimumWidth: project.visible ? projectLeastWidth + othersWidth
                                                         : Math.max(0, othersWidth - spacing)

    implicitWidth: project.visible ? projectNaturalWidth + othersWidth : Math.max(0, othersWidth - spacing)
    implicitHeight: chipsRow.implicitHeight

    // A chip comes in with a fade and a scale from `from` about its anchor (none with reduce motion).
    component Appear: ParallelAnimation {
        id: appear
        property Item subject
        property real from: 0.92
        NumberAnimation { target: appear.subject; property: "opacity"; from: 0; to: 1; duration: 160; easing.type: Easing.OutQuad }
        NumberAnimation { target: appear.subject; property: "scale"; from: appear.from; to: 1; duration: 160; easing.type: Easing.OutQuad }
    }

    component PrefixChip: Rectangle {
        id: chip
        property var look
        property color tint: look.hasTint ? look.tint : "white"
        property bool branded: !!look.hasTint
        visible: !!look.visible
        transformOrigin: Item.Left
        onVisibleChanged: if (visible && !AccessibilitySettings.reduceMotion) prefixAppear.restart()
        Appear { id: prefixAppear; subject: chip; from: 0.92 }
        height: 24
        width: chipRow.implicitWidth
        radius: height / 2
        color: branded ? Qt.rgba(tint.r, tint.g, tint.b, 0.17) : Qt.rgba(1, 1, 1, 0.11)
        border.color: branded ? Qt.rgba(tint.r, tint.g, tint.b, 0.3) : Qt.rgba(1, 1, 1, 0.13)
        border.width: 0.5
        HoverHandler { id: chipHover }
        PanelToolTip {
            shown: chipHover.hovered
            text: look.tooltip || ""
        }
        Row {
            id: chipRow
            height: parent.height
            Row {
                spacing: 5
                leftPadding: 8
                anchors.verticalCenter: parent.verticalCenter
                Image {
                    visible: (chip.look.logo || "").length > 0
                    source: chip.look.logo || ""
                    width: 11
                    height: 11
                    sourceSize: Qt.size(22, 22)
                    fillMode: Image.PreserveAspectFit
                    anchors.verticalCenter: parent.verticalCenter
                }
                Symbol {
                    visible: (chip.look.logo || "").length === 0
                    name: chip.look.symbol || ""
                    size: 9
                    color: Qt.rgba(1, 1, 1, 0.86)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    text: chip.look.title || ""
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.86)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            AbstractButton {
                objectName: "chipRemoveButton"
                focusPolicy: Qt.TabFocus // a click leaves the keys with the composer
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 5
                rightPadding: 7
                topPadding: 5
                bottomPadding: 5
                scale: pressed && !AccessibilitySettings.reduceMotion ? 0.88 : 1
                Accessible.name: qsTr("Remove")
                contentItem: Symbol { name: "xmark"; size: 8; color: Qt.rgba(1, 1, 1, 0.42) }
                background: Item {}
                onClicked: root.controls.clearQuery()
            }
        }
    }

    Row {
        id: chipsRow
        spacing: root.spacing
        anchors.verticalCenter: parent.verticalCenter

        Rectangle {
            id: projectChip
            objectName: "projectChip"
            visible: !!root.project.visible
            onVisibleChanged: if (visible && !AccessibilitySettings.reduceMotion) projectAppear.restart()
            Appear { id: projectAppear; subject: projectChip; from: 0.8 }
            height: 24
            width: Math.max(root.projectLeastWidth, Math.min(root.projectNaturalWidth, root.width - root.othersWidth))
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.12)
            border.color: Qt.rgba(1, 1, 1, 0.14)
            border.width: 0.5
            clip: true
            HoverHandler { id: projectHover }
            PanelToolTip {
                shown: projectHover.hovered
                text: root.project.tooltip || ""
            }
            Row {
                id: projectRow
                height: parent.height
                AbstractButton {
                    id: projectNameButton
                    objectName: "projectNameButton"
                    focusPolicy: Qt.TabFocus // a click leaves the keys with the composer
                    anchors.verticalCenter: parent.verticalCenter
                    width: projectChip.width - leaveButton.implicitWidth
                    leftPadding: 7
                    rightPadding: 5
                    topPadding: 3
                    bottomPadding: 3
                    scale: pressed && !AccessibilitySettings.reduceMotion ? 0.97 : 1
                    Accessible.name: root.project.name || ""
                    contentItem: Row {
                        id: projectNameRow
                        spacing: 4
                        Symbol {
                            id: projectFolder
                            anchors.verticalCenter: parent.verticalCenter
                            name: "folder.fill"
                            size: 9
                            color: Qt.rgba(1, 1, 1, 0.85)
                        }
                        Text {
                            id: projectName
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(0, Math.min(implicitWidth, 180,
                                projectNameButton.availableWidth - projectFolder.width - projectNameRow.spacing))
                            text: root.project.name || ""
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            font.family: Theme.monoFontFamily
                            font.pointSize: Theme.textSize(11)
                            font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, 0.85)
                        }
                    }
                    background: Item {}
                    onClicked: root.controls.openProjects()
                }
                AbstractButton {
                    id: leaveButton
                    objectName: "projectLeaveButton"
                    focusPolicy: Qt.TabFocus // a click leaves the keys with the composer
                    anchors.verticalCenter: parent.verticalCenter
                    rightPadding: 6
                    topPadding: 4
                    bottomPadding: 4
                    scale: pressed && !AccessibilitySettings.reduceMotion ? 0.85 : 1
                    Accessible.name: qsTr("Leave project")
                    contentItem: Symbol { name: "xmark"; size: 8; color: Qt.rgba(1, 1, 1, 0.46) }
                    background: Item {}
                    onClicked: root.controls.leaveProject()
                }
            }
        }

        PrefixChip { id: skillChip; objectName: "skillChip"; look: root.skill }
        PrefixChip { id: commandChip; objectName: "commandChip"; look: root.command }

        Rectangle {
            id: sourcesChip
            objectName: "sourcesChip"
            visible: !!root.sources.visible
            transformOrigin: Item.Left
            onVisibleChanged: if (visible && !AccessibilitySettings.reduceMotion) sourcesAppear.restart()
            Appear { id: sourcesAppear; subject: sourcesChip; from: 0.94 }
            height: 26
            width: stack.implicitWidth + 7 + (root.sources.trailingPadding || 7)
            radius: 13
            color: Qt.rgba(1, 1, 1, 0.065)
            border.color: Qt.rgba(1, 1, 1, 0.1)
            border.width: 0.5
            Accessible.role: Accessible.StaticText
            Accessible.name: root.sources.accessibilityLabel || ""
            HoverHandler { id: sourcesHover }
            PanelToolTip {
                shown: sourcesHover.hovered
                text: root.sources.tooltip || ""
            }
            SourceIconStack {
                id: stack
                x: 7
                anchors.verticalCenter: parent.verticalCenter
                chip: root.sources
                controls: root.controls
            }
        }
    }
}
