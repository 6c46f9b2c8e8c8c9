import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// One open issue of the GitHub group: glyph, title, lead and meta; expanded, its pills, body, labels
// and discussion.
TodoDockRowChrome {
    id: root

    /// The section model's entry of this row.
    property var row: ({})
    property QtObject section
    property bool isExpanded: false
    readonly property color accent: { EdgeDockTheme.revision; return EdgeDockTheme.accent }
    signal toggle()

    hovering: hover.hovered
    isOpen: isExpanded
    Accessible.role: Accessible.Grouping
    Accessible.name: row.accessibleLabel || ""
    PanelToolTip.visible: hover.hovered && !isExpanded
    PanelToolTip.text: row.key || ""
    PanelToolTip.delay: 900

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: contextMenu.popup()
    }
    Menu {
        id: contextMenu
        MenuItem { text: "Close issue"; onTriggered: root.section.closeIssue(root.row.key) }
        MenuSeparator { }
        MenuItem { text: "Open on GitHub"; onTriggered: root.section.openOnGitHub(root.row.key) }
        MenuItem { text: "Copy link"; onTriggered: root.section.copyLink(root.row.key) }
    }

    Row {
        width: parent.width
        spacing: 10

        TodoDockGutter {
            TodoDockIssueGlyph {
                anchors.centerIn: parent
                color: root.row.yours ? root.accent : Qt.rgba(1, 1, 1, 0.42)
            }
        }

        Column {
            id: main
            width: parent.width - 28
            spacing: 4

            TodoDockGitHubRowSummary {
                width: parent.width
                row: root.row
                isExpanded: root.isExpanded
                hovered: hover.hovered
                leadColor: root.row.yours ? root.accent : Qt.rgba(1, 1, 1, 0.48)
                onToggle: root.toggle()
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
                        objectName: "issueDetail"
                        topPadding: 6
                        spacing: 10
                        width: main.width

                        EdgeDockFlow {
                            width: parent.width
                            height: childrenRect.height
                            spacing: 6
                            lineSpacing: 6
                            TodoDockPillButton {
                                label: "Close issue"
                                symbol: "checkmark.circle"
                                help: "Close " + root.row.key + " on GitHub"
                                onClicked: root.section.closeIssue(root.row.key)
                            }
                            TodoDockPillButton {
                                label: "Open on GitHub"
                                symbol: "arrow.up.right"
                                onClicked: root.section.openOnGitHub(root.row.key)
                            }
                            TodoDockPillButton {
                                label: "Copy link"
                                symbol: "link"
                                onClicked: root.section.copyLink(root.row.key)
                            }
                        }
                        Loader {
                            width: parent.width
                            active: !!root.row.prose
                            visible: active
                            sourceComponent: TodoDockProse { text: root.row.prose; lines: 5; size: 12 }
                        }
                        Text {
                            visible: text.length > 0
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
                        EdgeDockNotice {
                            visible: root.row.discussion === "problem"
                            width: parent.width
                            message: root.row.detailProblem || ""
                        }
                        TodoDockCommentThread {
                            objectName: "issueThread"
                            visible: root.row.discussion === "thread"
                            width: parent.width
                            comments: root.row.comments || []
                            total: root.row.total || 0
                            now: root.section.now
                        }
                        EdgeDockActivityIndicator {
                            visible: root.row.discussion === "loading"
                            size: 11
                        }
                    }
                }
            }
        }
    }
}
