import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// One pull request of the GitHub group: glyph and status by its checks and reviews, title and
// reference; expanded, its pills, failing checks, size, body and comments.
TodoDockRowChrome {
    id: root

    /// The section model's entry of this row.
    property var row: ({})
    property QtObject section
    property bool isExpanded: false
    signal toggle()

    hovering: hover.hovered
    isOpen: isExpanded
    Accessible.role: Accessible.Grouping
    Accessible.name: row.accessibleLabel || ""
    PanelToolTip.visible: hover.hovered && !isExpanded
    PanelToolTip.text: row.key || ""
    PanelToolTip.delay: 900

    HoverHandler { id: hover }

    Row {
        width: parent.width
        spacing: 10

        TodoDockGutter {
            Symbol {
                anchors.centerIn: parent
                name: "arrow.triangle.pull"
                size: 11.5
                color: root.row.glyphColor || Qt.rgba(1, 1, 1, 0.42)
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
                leadWeight: root.row.leadWeight === 500 ? Font.Medium : Font.DemiBold
                leadColor: root.row.leadColor || Qt.rgba(1, 1, 1, 0.48)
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
                        objectName: "pullDetail"
                        topPadding: 6
                        spacing: 10
                        width: main.width

                        EdgeDockFlow {
                            width: parent.width
                            height: childrenRect.height
                            spacing: 6
                            lineSpacing: 6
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
                            TodoDockPillButton {
                                visible: (root.row.headBranch || "").length > 0
                                label: "Copy branch"
                                symbol: "arrow.branch"
                                onClicked: root.section.copyBranch(root.row.key)
                            }
                        }
                        EdgeDockNotice {
                            visible: root.row.discussion === "problem"
                            width: parent.width
                            message: root.row.detailProblem || ""
                        }
                        Text {
                            visible: root.row.discussion === "detail" && text.length > 0
                            width: parent.width
                            text: root.row.failingLine || ""
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11.5)
                            font.weight: Font.Medium
                            color: Qt.rgba(236 / 255, 130 / 255, 118 / 255, 0.92)
                        }
                        Text {
                            visible: root.row.discussion === "detail" && text.length > 0
                            text: root.row.changeSummary || ""
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11)
                            font.weight: Font.Medium
                            color: Qt.rgba(1, 1, 1, 0.32)
                        }
                        Loader {
                            width: parent.width
                            active: root.row.discussion === "detail" && !!root.row.prose
                            visible: active
                            sourceComponent: TodoDockProse { text: root.row.prose; lines: 5; size: 12 }
                        }
                        TodoDockCommentThread {
                            visible: root.row.discussion === "detail"
                            width: parent.width
                            comments: root.row.comments || []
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
