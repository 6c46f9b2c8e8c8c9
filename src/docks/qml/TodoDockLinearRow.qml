import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// One open Linear issue of a status group: priority, title, initials and identifier; open, the menus
// that change it in Linear, its description, labels and comments, and its links.
TodoDockRowChrome {
    id: root

    /// The section model's entry of this issue.
    property var row: ({})
    property QtObject section
    property date now: new Date()
    property bool isExpanded: false
    signal toggle()

    hovering: hover.hovered
    isOpen: isExpanded
    Accessible.role: Accessible.Grouping
    Accessible.name: row.accessibleLabel || ""
    PanelToolTip.visible: hover.hovered
    PanelToolTip.text: (isExpanded ? "Close " : "Open ") + (row.displayIdentifier || "")
    PanelToolTip.delay: 900

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: contextMenu.popup()
    }

    component ChoiceItems: Instantiator {
        property Menu menu
        property var entries: []
        property var choose
        model: entries
        delegate: Component { TodoDockMenuEntry {
            required property var modelData
            text: modelData.title
            isNote: modelData.note === true
            checkable: !isNote
            checked: modelData.checked
            enabled: !root.row.updating && !isNote
            onChosen: choose(modelData.id)
        } }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }

    Menu {
        id: contextMenu
        ChoiceItems {
            menu: contextMenu
            entries: root.row.stateItems || []
            choose: id => root.section.setState(root.row.id, id)
        }
        MenuSeparator {
            visible: (root.row.url || "").length > 0 && (root.row.stateItems || []).length > 0
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            visible: (root.row.url || "").length > 0
            height: visible ? implicitHeight : 0
            text: "Open in Linear"
            onTriggered: root.section.openInLinear(root.row.id)
        }
        MenuItem {
            visible: (root.row.url || "").length > 0
            height: visible ? implicitHeight : 0
            text: "Copy link"
            onTriggered: root.section.copyLink(root.row.id)
        }
    }

    Row {
        width: parent.width
        spacing: 10

        TodoDockGutter {
            TodoDockPriorityGlyph { anchors.centerIn: parent; priority: root.row.priority }
        }

        Column {
            id: main
            width: parent.width - 28
            spacing: 4

            Row {
                width: parent.width
                spacing: 6
                TapHandler { onTapped: root.toggle() }
                Text {
                    objectName: "linearRowTitle"
                    width: parent.width - trailing.width - 6
                    text: root.row.displayTitle || ""
                    wrapMode: Text.Wrap
                    maximumLineCount: root.isExpanded ? 1000 : 2
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(13.5)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.93)
                }
                Row {
                    id: trailing
                    height: 18
                    spacing: 6
                    TodoDockInitials {
                        visible: (root.row.initials || "").length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.row.initials || ""
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.row.displayIdentifier || ""
                        font.family: "JetBrains Mono"
                        font.pointSize: Theme.textSize(11)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, hover.hovered || root.isExpanded ? 0.48 : 0.32)
                    }
                }
            }

            // The detail comes in sliding 4 points down into place and leaves the same way.
            TodoDockPresence {
                id: detailPresence
                shown: root.isExpanded
                offset: -4
                width: parent.width
                Loader {
                    width: parent.width
                    active: detailPresence.present
                    sourceComponent: Column {
                        objectName: "linearDetail"
                        topPadding: 6
                        spacing: 10
                        width: main.width

                        EdgeDockFlow {
                            width: parent.width
                            height: childrenRect.height
                            spacing: 6
                            lineSpacing: 6
                            opacity: root.row.updating ? 0.5 : 1
                            TodoDockPillMenu {
                                id: stateMenu
                                visible: (root.row.stateItems || []).length > 0
                                enabled: !root.row.updating
                                label: root.row.stateLabel || ""
                                maxTextWidth: 180
                                help: root.row.stateHelp || ""
                                ChoiceItems { menu: stateMenu.menu; entries: root.row.stateItems || []; choose: id => root.section.setState(root.row.id, id) }
                            }
                            TodoDockPillMenu {
                                id: priorityMenu
                                enabled: !root.row.updating
                                label: root.row.priorityLabel || ""
                                maxTextWidth: 180
                                help: root.row.priorityHelp || ""
                                ChoiceItems { menu: priorityMenu.menu; entries: root.row.priorityItems || []; choose: id => root.section.setPriority(root.row.id, Number(id)) }
                            }
                            TodoDockPillMenu {
                                id: assigneeMenu
                                visible: (root.row.memberItems || []).length > 0
                                enabled: !root.row.updating
                                label: root.row.assigneeLabel || ""
                                maxTextWidth: 180
                                help: root.row.assigneeHelp || ""
                                ChoiceItems { menu: assigneeMenu.menu; entries: root.row.memberItems || []; choose: id => root.section.setAssignee(root.row.id, id) }
                            }
                            TodoDockPillMenu {
                                id: projectMenu
                                visible: (root.row.projectItems || []).length > 0
                                enabled: !root.row.updating
                                label: root.row.projectLabel || ""
                                maxTextWidth: 180
                                help: root.row.projectHelp || ""
                                ChoiceItems { menu: projectMenu.menu; entries: root.row.projectItems || []; choose: id => root.section.setProject(root.row.id, id) }
                            }
                        }
                        EdgeDockNotice {
                            visible: root.row.detail === "problem"
                            width: parent.width
                            message: root.row.detailProblem || ""
                        }
                        Loader {
                            width: parent.width
                            active: root.row.detail === "detail" && !!root.row.prose
                            visible: active
                            sourceComponent: TodoDockProse { text: root.row.prose; lines: 5; size: 12 }
                        }
                        Text {
                            visible: root.row.detail === "detail" && text.length > 0
                            width: parent.width
                            text: root.row.labelsLine || ""
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11)
                            font.weight: Font.Medium
                            color: Qt.rgba(1, 1, 1, 0.32)
                        }
                        TodoDockCommentThread {
                            visible: root.row.detail === "detail"
                            width: parent.width
                            comments: root.row.comments || []
                            now: root.now
                        }
                        EdgeDockActivityIndicator {
                            visible: root.row.detail === "loading"
                            size: 11
                        }
                        EdgeDockFlow {
                            visible: (root.row.url || "").length > 0
                            width: parent.width
                            height: childrenRect.height
                            spacing: 6
                            lineSpacing: 6
                            TodoDockPillButton {
                                label: "Open in Linear"
                                symbol: "arrow.up.right"
                                onClicked: root.section.openInLinear(root.row.id)
                            }
                            TodoDockPillButton {
                                label: "Copy link"
                                symbol: "link"
                                onClicked: root.section.copyLink(root.row.id)
                            }
                        }
                    }
                }
            }
        }
    }
}
