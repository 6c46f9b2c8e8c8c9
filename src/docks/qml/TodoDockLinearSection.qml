import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The to-do dock's Linear group: the user's open issues grouped by workflow status, with the scope
// and assignee menus; a problem replaces the list until the feed clears it.
TodoDockFeedGroup {
    id: root
    model: section

    TodoDockLinearModel {
        id: section
        feed: root.feed
        lens: root.dock.activeLens
    }

    component ScopeItems: Instantiator {
        property Menu menu
        property int offset: 0
        property var entries: []
        model: entries
        delegate: Component { TodoDockMenuEntry {
            required property var modelData
            text: modelData.title
            checkable: true
            checked: modelData.checked
            onChosen: section.setScope(modelData.id)
        } }
        onObjectAdded: (index, object) => menu.insertItem(offset + index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }

    header: Column {
        width: parent ? parent.width : 300
        spacing: 8

        TodoDockGroupTitle {
            title: "Linear"
            mark: "LinearLogo"
            EdgeDockReloadControl {
                service: "Linear"
                isLoading: section.isLoading
                onReload: section.reload()
            }
        }
        Row {
            spacing: 6
            TodoDockPillMenu {
                id: scopeMenu
                objectName: "scopeMenu"
                label: section.scopeLabel
                maxTextWidth: 180
                help: "Read the whole workspace, one project, or one team"
                readonly property bool hasMenus: section.projectItems.length > 0 || section.teamItems.length > 0

                MenuItem {
                    text: "Everywhere"
                    checkable: true
                    checked: section.everywhereItem.checked
                    onTriggered: section.setScope(section.everywhereItem.id)
                }
                MenuItem {
                    visible: !scopeMenu.hasMenus
                    height: visible ? implicitHeight : 0
                    text: "Reload projects"
                    onTriggered: section.reloadMenus()
                }
                MenuSeparator { visible: section.projectItems.length > 0; height: visible ? implicitHeight : 0 }
                ScopeItems { menu: scopeMenu.menu; offset: 3; entries: section.projectItems }
                Menu {
                    id: moreProjects
                    title: "More projects"
                    enabled: section.moreProjectItems.length > 0
                    ScopeItems { menu: moreProjects; entries: section.moreProjectItems }
                }
                MenuItem {
                    objectName: "moreProjectsNote"
                    visible: text !== ""
                    height: visible ? implicitHeight : 0
                    enabled: false
                    text: section.moreProjectsNote
                }
                MenuSeparator { visible: section.teamItems.length > 0; height: visible ? implicitHeight : 0 }
                Menu {
                    id: teams
                    title: "Teams"
                    enabled: section.teamItems.length > 0
                    ScopeItems { menu: teams; entries: section.teamItems }
                }
                MenuItem {
                    objectName: "moreTeamsNote"
                    visible: text !== ""
                    height: visible ? implicitHeight : 0
                    enabled: false
                    text: section.moreTeamsNote
                }
            }
            TodoDockPillMenu {
                id: assigneeMenu
                objectName: "assigneeMenu"
                label: section.assigneeLabel
                help: "Show your issues, everybody’s, or the ones nobody has picked up"
                Instantiator {
                    model: section.assigneeItems
                    delegate: Component { TodoDockMenuEntry {
                        required property var modelData
                        text: modelData.title
                        checkable: true
                        checked: modelData.checked
                        onChosen: section.setAssigneeFilter(modelData.raw)
                    } }
                    onObjectAdded: (index, object) => assigneeMenu.menu.insertItem(index, object)
                    onObjectRemoved: (index, object) => assigneeMenu.menu.removeItem(object)
                }
            }
        }
    }

    TodoDockPresence {
        shown: section.content === "problem"
        offset: -3
        width: root.width
        Item {
            width: root.width
            height: notice.implicitHeight + 18
            EdgeDockNotice { id: notice; x: 12; y: 9; width: parent.width - 24; message: section.problem }
        }
    }
    TodoDockRowList {
        objectName: "linearRows"
        width: root.width
        model: section
        delegate: Item {
            id: entry
            required property int index
            required property string key
            required property var row
            // Moved by the list's enter and leave transitions.
            property real shift: 0
            width: root.width
            height: entryLoader.height
            transform: Translate { y: entry.shift }
            Loader {
                id: entryLoader
                width: parent.width
                sourceComponent: entry.row.isGroup ? groupHeader : issueRow
            }
            // Between two status groups; within a group the issue rows bring their own.
            TodoDockRowDivider {
                objectName: "rowDivider"
                visible: entry.row.isGroup && entry.index > 0
                y: -1
                width: entry.width
            }
            Component {
                id: groupHeader
                PlainClickableButton {
                    objectName: "linearGroupHeader"
                    width: entry.width
                    padding: 0
                    Accessible.name: entry.row.name + ", " + entry.row.count + " issues"
                    Accessible.description: entry.row.folded ? "Collapsed" : "Expanded"
                    PanelToolTip.visible: hovered
                    PanelToolTip.text: (entry.row.folded ? "Show " : "Hide ") + entry.row.name
                    PanelToolTip.delay: 900
                    onClicked: section.toggleFold(entry.row.name)
                    contentItem: Item {
                        implicitHeight: 18 + 8 + (entry.row.folded ? 8 : 2)
                        Row {
                            x: 12
                            y: 8
                            width: parent.width - 24
                            spacing: 10
                            TodoDockGutter { TodoDockLinearGlyph { anchors.centerIn: parent; stateType: entry.row.type } }
                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 28
                                spacing: 6
                                Text {
                                    id: groupName
                                    text: entry.row.name
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(12)
                                    font.weight: Font.DemiBold
                                    color: Qt.rgba(1, 1, 1, 0.66)
                                }
                                EdgeDockRollingText {
                                    id: groupCount
                                    objectName: "linearGroupCount"
                                    anchors.baseline: groupName.baseline
                                    text: String(entry.row.count)
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(11.5)
                                    font.weight: Font.Medium
                                    color: Qt.rgba(1, 1, 1, 0.32)
                                }
                                Item { width: Math.max(4, parent.width - groupName.width - groupCount.width - 12 - 12 - 12); height: 1 }
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "chevron.down"
                                    size: 9
                                    color: Qt.rgba(1, 1, 1, 0.32)
                                    rotation: entry.row.folded ? -90 : 0
                                    Behavior on rotation { enabled: !root.reduceMotion; NumberAnimation { duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve } }
                                }
                            }
                        }
                    }
                }
            }
            Component {
                id: issueRow
                Column {
                    width: entry.width
                    TodoDockRowDivider { visible: !entry.row.first; width: parent.width }
                    TodoDockLinearRow {
                        width: parent.width
                        row: entry.row
                        section: root.model
                        now: root.dock.now
                        isExpanded: { root.expandedRevision; return root.dock.isExpanded(entry.key) }
                        onToggle: root.toggleRow(entry.key)
                    }
                }
            }
        }
    }
    TodoDockFeedEmptyText {
        shown: section.content === "empty"
        width: root.width
        lineName: "linearEmptyText"
        text: section.emptyText
    }
}
