import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quorvel

// The new-issue composer: the team chip, title, description, the six property chips and their
// menus, the options banner, the source link and the footer. It draws `composer` and hands every
// choice to it.
ColumnLayout {
    id: root

    property LinearReviewCard cardModel
    readonly property LinearComposerModel composer: composerModel
    readonly property var chips: composerModel.chips
    readonly property color ink92: Qt.rgba(1, 1, 1, 0.92)
    readonly property color ink56: Qt.rgba(1, 1, 1, 0.56)
    readonly property color ink34: Qt.rgba(1, 1, 1, 0.34)

    spacing: 0

    LinearComposerModel {
        id: composerModel
        card: root.cardModel
    }

    // A checkable menu row of a single-choice list.
    component ChoiceItem: Controls.MenuItem {
        required property var modelData
        text: modelData.text
        checkable: true
        checked: modelData.checked
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 14
        Layout.bottomMargin: 14
        spacing: 0

        // 1. Header: the team chip and the loading orbit.
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            spacing: 7
            Controls.AbstractButton {
                id: teamChip
                objectName: "linearTeamChip"
                focusPolicy: Qt.TabFocus // a click leaves the keys with the issue fields
                enabled: composerModel.teamMenuEnabled
                implicitHeight: 26
                implicitWidth: teamRow.implicitWidth + 14
                onClicked: teamMenu.popup(teamChip, 0, teamChip.height + 4)
                background: ApprovalChipSurface { hovering: false; enabledLook: teamChip.enabled }
                contentItem: Item {
                    RowLayout {
                        id: teamRow
                        x: 7
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Rectangle {
                            implicitWidth: Math.max(18, keyText.implicitWidth + 8)
                            implicitHeight: 16
                            radius: 4
                            color: Qt.rgba(1, 1, 1, 0.12)
                            Text {
                                id: keyText
                                objectName: "linearTeamKey"
                                anchors.centerIn: parent
                                text: composerModel.teamKey
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(9)
                                font.bold: true
                                color: root.ink92
                            }
                        }
                        Text {
                            objectName: "linearTeamName"
                            text: composerModel.teamName
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11.5)
                            font.weight: Font.Medium
                            color: root.ink92
                            maximumLineCount: 1
                        }
                        Symbol { name: "chevron.up.chevron.down"; size: 7.5; color: root.ink34 }
                    }
                }
                GlassTooltip {
                    shown: teamChip.hovered
                    text: "Team — decides the statuses, members and labels on offer"
                }
            }
            Controls.Menu {
                id: teamMenu
                Repeater {
                    model: composerModel.teamRows
                    Controls.MenuItem {
                        required property var modelData
                        text: modelData.text
                        checkable: true
                        checked: modelData.id === composerModel.teamSelection
                        onTriggered: composerModel.selectTeam(modelData.id)
                    }
                }
                Controls.MenuItem {
                    objectName: "linearMoreTeams"
                    visible: text !== ""
                    height: visible ? implicitHeight : 0
                    enabled: false
                    text: composerModel.moreNotes.teams
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            ActivityParticleOrbit {
                objectName: "linearLoadingOrbit"
                size: 14
                isAnimating: visible
                visible: opacity > 0
                opacity: composerModel.loadState === "loading" ? 1 : 0
                Behavior on opacity {
                    enabled: !AccessibilitySettings.reduceMotion
                    NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
                }
            }
        }

        // 2. Title.
        ApprovalTitleField {
            id: titleField
            objectName: "linearTitleField"
            Layout.fillWidth: true
            Layout.bottomMargin: 10
            placeholder: "Issue title"
            text: composerModel.title
            wraps: true
            onTextChanged: if (text !== composerModel.title) composerModel.title = text
        }

        // 3. Description.
        ApprovalFieldSurface {
            Layout.fillWidth: true
            Layout.minimumHeight: 96 + 14
            Layout.bottomMargin: 14
            implicitHeight: Math.max(96, description.implicitHeight) + 14
            MultilineTextEditor {
                id: description
                objectName: "linearDescription"
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                anchors.topMargin: 7
                anchors.bottomMargin: 7
                text: composerModel.body
                placeholder: "Add a description…"
                lineSpacing: 2
                textFont: Qt.font({ family: Theme.fontFamily, pointSize: Theme.textSize(12.5) })
                onEdited: (value) => composerModel.body = value
            }
        }

        // 4. The property chips.
        Flow {
            objectName: "linearChips"
            Layout.fillWidth: true
            spacing: 6

            ApprovalMenuChip {
                objectName: "linearStatusChip"
                title: root.chips.status.title
                isSet: root.chips.status.set
                help: "Status — leave it to use the team's default"
                enabled: root.chips.status.enabled
                menu: statusMenu
                Symbol {
                    name: root.chips.status.symbol
                    size: 11
                    color: root.chips.status.color !== undefined ? root.chips.status.color : root.ink56
                }
            }
            ApprovalMenuChip {
                objectName: "linearPriorityChip"
                title: root.chips.priority.title
                isSet: root.chips.priority.set
                help: "Priority"
                menu: priorityMenu
                LinearPriorityGlyph { priority: root.chips.priority.priority }
            }
            ApprovalMenuChip {
                objectName: "linearAssigneeChip"
                title: root.chips.assignee.title
                isSet: root.chips.assignee.set
                help: "Assignee"
                enabled: root.chips.assignee.enabled
                menu: assigneeMenu
                LinearAvatar {
                    visible: root.chips.assignee.set
                    initials: root.chips.assignee.initials || ""
                    tint: root.chips.assignee.color || "transparent"
                }
                Symbol {
                    visible: !root.chips.assignee.set
                    name: "person.crop.circle.badge.plus"
                    size: 11
                    color: root.ink56
                }
            }
            ApprovalMenuChip {
                objectName: "linearProjectChip"
                title: root.chips.project.title
                isSet: root.chips.project.set
                help: "Project — only ones this team is part of"
                enabled: root.chips.project.enabled
                menu: projectMenu
                Symbol { name: "cube"; size: 11; color: root.chips.project.set ? root.ink92 : root.ink56 }
            }
            ApprovalMenuChip {
                objectName: "linearLabelsChip"
                title: root.chips.labels.title
                isSet: root.chips.labels.set
                help: "Labels — pick as many as apply"
                enabled: root.chips.labels.enabled
                menu: labelsMenu
                Symbol { visible: !root.chips.labels.set; name: "tag"; size: 10.5; color: root.ink56 }
                Row {
                    visible: root.chips.labels.set
                    spacing: -3
                    Repeater {
                        model: root.chips.labels.dots
                        Rectangle {
                            required property var modelData
                            width: 8
                            height: 8
                            radius: 4
                            color: modelData !== undefined ? modelData : root.ink56
                            border.width: 1
                            border.color: Qt.rgba(0, 0, 0, 0.35)
                        }
                    }
                }
            }
            ApprovalMenuChip {
                objectName: "linearDueChip"
                title: root.chips.due.title
                isSet: root.chips.due.set
                help: "Due date"
                menu: dueMenu
                onClicked: dueRepeater.model = composerModel.dueRows
                Symbol { name: "calendar"; size: 10.5; color: root.chips.due.set ? root.ink92 : root.ink56 }
            }
        }

        Controls.Menu {
            id: statusMenu
            Repeater {
                model: composerModel.statusRows
                ChoiceItem {
                    icon.name: modelData.symbol
                    onTriggered: composerModel.chooseStatus(modelData.id)
                }
            }
            Controls.MenuItem {
                objectName: "linearMoreStates"
                visible: text !== ""
                height: visible ? implicitHeight : 0
                enabled: false
                text: composerModel.moreNotes.states
            }
        }
        Controls.Menu {
            id: priorityMenu
            Repeater {
                model: composerModel.priorityRows
                Controls.MenuItem {
                    required property var modelData
                    text: modelData.text
                    checkable: true
                    checked: modelData.value === root.chips.priority.priority
                    onTriggered: composerModel.choosePriority(modelData.value)
                }
            }
        }
        Controls.Menu {
            id: assigneeMenu
            Controls.MenuItem {
                objectName: "linearAssignToMe"
                visible: composerModel.showsAssignToMe
                height: visible ? implicitHeight : 0
                text: "Assign to me"
                icon.name: "person.fill.checkmark"
                onTriggered: composerModel.assignToMe()
            }
            Controls.MenuSeparator {
                visible: composerModel.showsAssignToMe
                height: visible ? implicitHeight : 0
            }
            Repeater {
                model: composerModel.assigneeRows
                ChoiceItem { onTriggered: composerModel.chooseAssignee(modelData.id) }
            }
            Controls.MenuItem {
                objectName: "linearMoreMembers"
                visible: text !== ""
                height: visible ? implicitHeight : 0
                enabled: false
                text: composerModel.moreNotes.members
            }
        }
        Controls.Menu {
            id: projectMenu
            Repeater {
                model: composerModel.projectRows
                ChoiceItem { onTriggered: composerModel.chooseProject(modelData.id) }
            }
            Controls.MenuItem {
                objectName: "linearMoreProjects"
                visible: text !== ""
                height: visible ? implicitHeight : 0
                enabled: false
                text: composerModel.moreNotes.projects
            }
            Controls.MenuItem {
                objectName: "linearNoProjectsNote"
                visible: composerModel.showsNoProjectsNote
                height: visible ? implicitHeight : 0
                enabled: false
                text: "This team has no open projects"
            }
        }
        Controls.Menu {
            id: labelsMenu
            Repeater {
                model: composerModel.labelRows
                ChoiceItem { onTriggered: composerModel.toggleLabel(modelData.id, checked) }
            }
            Controls.MenuItem {
                objectName: "linearMoreLabels"
                visible: text !== ""
                height: visible ? implicitHeight : 0
                enabled: false
                text: composerModel.moreNotes.labels
            }
            Controls.MenuSeparator {
                visible: root.chips.labels.set
                height: visible ? implicitHeight : 0
            }
            Controls.MenuItem {
                objectName: "linearClearLabels"
                visible: root.chips.labels.set
                height: visible ? implicitHeight : 0
                text: "Clear labels"
                onTriggered: composerModel.clearLabels()
            }
        }
        Controls.Menu {
            id: dueMenu
            Repeater {
                id: dueRepeater
                model: composerModel.dueRows
                ChoiceItem { onTriggered: composerModel.chooseDue(modelData.value) }
            }
        }

        // 5. The options banner.
        RowLayout {
            objectName: "linearOptionsBanner"
            visible: composerModel.loadState === "failed"
            Layout.fillWidth: true
            Layout.topMargin: 10
            spacing: 7
            Symbol { name: "exclamationmark.circle"; size: 10.5; color: root.ink56 }
            Text {
                Layout.fillWidth: true
                text: "Couldn't load this team's options. The issue can still be created as shown."
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                color: root.ink56
                wrapMode: Text.Wrap
            }
            Item { Layout.minimumWidth: 6 }
            ApprovalButton {
                objectName: "linearOptionsRetry"
                text: "Retry"
                role: "quiet"
                compact: true
                onClicked: composerModel.retry()
            }
        }

        // 6. The source link.
        GlassPressableButton {
            id: sourceLink
            objectName: "linearSourceLink"
            visible: composerModel.sourceText.length > 0
            Layout.topMargin: 14
            Layout.maximumWidth: parent.width
            pressedScale: 0.96
            padding: 0
            onClicked: composerModel.openSource()
            contentItem: RowLayout {
                spacing: 6
                Symbol { name: "link"; size: 9.5; color: root.ink34 }
                Text {
                    Layout.fillWidth: true
                    text: composerModel.sourceText
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.Medium
                    color: root.ink34
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
            }
            GlassTooltip {
                shown: sourceLink.hovered
                text: "Linked in the description — open the source"
            }
        }
        Item { Layout.fillHeight: true }
    }

    // 7. The footer.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 10
        Text {
            objectName: "linearComposerFooter"
            text: composerModel.footerText
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            font.weight: Font.Medium
            color: root.ink34
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: true
        }
        ApprovalButton {
            objectName: "linearComposerDiscard"
            text: "Discard"
            role: "secondary"
            onClicked: composerModel.cancel()
        }
        ApprovalButton {
            id: createButton
            objectName: "linearCreateIssue"
            text: "Create issue"
            role: "primary"
            enabled: composerModel.canSubmit
            onClicked: composerModel.submit()
            contentItem: Row {
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: createButton.text
                    font: createButton.font
                    color: createButton.labelColor
                }
                ApprovalShortcutHint {
                    anchors.verticalCenter: parent.verticalCenter
                    tint: createButton.labelColor
                }
            }
        }
        Shortcut {
            sequences: ["Ctrl+Return", "Ctrl+Enter"]
            enabled: createButton.enabled
            onActivated: composerModel.submit()
        }
    }
}
