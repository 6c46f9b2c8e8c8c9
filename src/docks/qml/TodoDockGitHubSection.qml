import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The to-do dock's GitHub group: one repository's open issues or the pull requests that involve the
// user, with the repository and kind menus; a chooser while no repository is picked.
TodoDockFeedGroup {
    id: root
    model: section

    TodoDockGitHubModel {
        id: section
        feed: root.feed
        lens: root.dock.activeLens
        now: root.dock.now
    }

    component RepositoryItems: Instantiator {
        id: items
        property Menu menu
        property var entries: []
        model: entries
        delegate: Component { TodoDockMenuEntry {
            required property var modelData
            text: modelData.slug
            checkable: true
            checked: modelData.checked
            onChosen: section.selectRepository(modelData.slug)
        } }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }

    component RepositoryMenu: TodoDockPillMenu {
        id: pill
        // The submenu is in the menu only while there are repositories past the first twelve.
        readonly property bool hasMore: section.moreRepositories.length > 0
        property bool moreAdded: false
        property Menu more: Menu {
            id: more
            title: "More repositories"
            RepositoryItems { menu: more; entries: section.moreRepositories }
        }
        function syncMore() {
            if (hasMore && !moreAdded)
                pill.menu.insertMenu(section.recentRepositories.length, more)
            else if (!hasMore && moreAdded)
                pill.menu.removeMenu(more)
            moreAdded = hasMore
        }
        onHasMoreChanged: syncMore()
        Component.onCompleted: syncMore()
        RepositoryItems { menu: pill.menu; entries: section.recentRepositories }
        MenuItem {
            visible: !section.hasRepositories
            height: visible ? implicitHeight : 0
            text: "Reload repositories"
            onTriggered: section.reloadRepositories()
        }
    }

    header: Column {
        width: parent ? parent.width : 300
        spacing: 8

        TodoDockGroupTitle {
            title: "GitHub"
            mark: "GitHubLogo"
            EdgeDockReloadControl {
                service: "GitHub"
                isLoading: section.reloadSpinning
                onReload: section.reload()
            }
        }
        TodoDockPresence {
            objectName: "gitHubMenusPresence"
            shown: section.hasSelection
            width: parent.width
            Row {
                objectName: "gitHubMenus"
                spacing: 6

                RepositoryMenu {
                    objectName: "repositoryMenu"
                    label: section.repositoryLabel
                    maxTextWidth: 150
                    help: "Show a different repository"
                }
                TodoDockPillMenu {
                    id: kindMenu
                    objectName: "kindMenu"
                    label: section.kindLabel
                    help: "Show this repository’s issues or its pull requests"
                    Instantiator {
                        model: section.kindItems
                        delegate: Component { TodoDockMenuEntry {
                            required property var modelData
                            text: modelData.text
                            checkable: true
                            checked: modelData.checked
                            onChosen: section.setKind(modelData.kind)
                        } }
                        onObjectAdded: (index, object) => kindMenu.menu.insertItem(index, object)
                        onObjectRemoved: (index, object) => kindMenu.menu.removeItem(object)
                    }
                }
            }
        }
    }

    // No repository chosen: the chooser, the spinner or the empty panel.
    Column {
        objectName: "gitHubChooser"
        visible: section.content === "chooser"
        width: root.width
        spacing: 0
        TodoDockEmptyPanel {
            width: parent.width
            symbol: "folder"
            title: "Pick a repository"
            message: "Its open issues land here, the ones assigned to you first, with the pull requests you’re part of a tap away."
        }
        Item {
            width: parent.width
            height: pills.height + 10
            EdgeDockFlow {
                id: pills
                x: 12
                width: parent.width - 24
                height: childrenRect.height
                spacing: 6
                lineSpacing: 6
                Repeater {
                    model: section.pillRepositories
                    delegate: TodoDockPillButton {
                        required property var modelData
                        label: modelData.name
                        help: modelData.slug
                        onClicked: section.selectRepository(modelData.slug)
                    }
                }
                RepositoryMenu { label: "All repositories" }
            }
        }
    }
    Item {
        visible: section.content === "loadingRepositories"
        width: root.width
        height: 11 + 18
        EdgeDockActivityIndicator { x: 12; y: 9; size: 11 }
    }
    TodoDockEmptyPanel {
        visible: section.content === "noRepositories"
        width: root.width
        symbol: "folder.badge.questionmark"
        title: "No repositories"
        message: "Quorvel couldn’t list any repositories for this token. Reconnect GitHub in Settings › Integrations, or check that the token can read them."
    }

    // A repository chosen: the problem, then the rows or the empty text.
    TodoDockPresence {
        shown: section.problem.length > 0
        offset: -3
        width: root.width
        Item {
            width: root.width
            height: notice.implicitHeight + 18
            EdgeDockNotice { id: notice; x: 12; y: 9; width: parent.width - 24; message: section.problem }
        }
    }
    TodoDockRowList {
        objectName: "gitHubRows"
        width: root.width
        model: section
        delegate: Item {
            id: rowEntry
            required property int index
            required property string key
            required property var row
            // Moved by the list's enter and leave transitions.
            property real shift: 0
            width: root.width
            height: rowLoader.height
            transform: Translate { y: rowEntry.shift }
            Loader {
                id: rowLoader
                width: parent.width
                sourceComponent: rowEntry.row.isPull ? pullRow : issueRow
            }
            TodoDockRowDivider {
                objectName: "rowDivider"
                visible: rowEntry.ListView.view ? rowEntry.index >= 0 && rowEntry.index < rowEntry.ListView.view.count - 1 : false
                y: rowEntry.height
                width: rowEntry.width
            }
            Component {
                id: issueRow
                TodoDockGitHubIssueRow {
                    row: rowEntry.row
                    section: root.model
                    isExpanded: { root.expandedRevision; return root.dock.isExpanded(rowEntry.key) }
                    onToggle: root.toggleRow(rowEntry.key)
                }
            }
            Component {
                id: pullRow
                TodoDockGitHubPRRow {
                    row: rowEntry.row
                    section: root.model
                    isExpanded: { root.expandedRevision; return root.dock.isExpanded(rowEntry.key) }
                    onToggle: root.toggleRow(rowEntry.key)
                }
            }
        }
    }
    TodoDockFeedEmptyText {
        shown: section.content === "empty"
        width: root.width
        lineName: "gitHubEmptyText"
        text: section.emptyText
    }
}
