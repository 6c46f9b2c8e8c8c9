import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The to-do dock at the right screen edge: the title with its count line and lens tabs, then one
// scrolling column of the notes, the work sections and the finished pile, on the dock card.
Item {
    id: root

    property string kind: "todos"
    property string edge: "right"
    property alias model: dock
    property bool reduceMotion: AccessibilitySettings.reduceMotion

    TodoDockViewModel { id: dock }

    EdgeDockCard {
        anchors.fill: parent
        leading: false

        Item {
            id: body
            anchors.fill: parent

            // Header: title, count line and the new-note button; the lens tabs under them.
            Column {
                id: header
                x: 20
                y: 24
                width: parent.width - 40
                spacing: 14
                Item {
                    width: parent.width
                    height: Math.max(titleColumn.implicitHeight, plus.implicitHeight)
                    Column {
                        id: titleColumn
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            text: "To-dos"
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(20)
                            font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, 0.95)
                        }
                        // The count line is made while there is something to count (it shows at
                        // once, as a text from nothing does).
                        Loader {
                            active: dock.showsCountLine
                            visible: active
                            sourceComponent: EdgeDockRollingText {
                                objectName: "todoCountLine"
                                text: dock.countLine
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(12)
                                font.weight: Font.Medium
                                color: TodoDockKit.emptyMessage
                            }
                        }
                    }
                    TodoDockRoundButton {
                        id: plus
                        objectName: "newNote"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "plus"
                        help: "New note"
                        onClicked: dock.startComposing()
                    }
                }
                Item {
                    visible: dock.lensTabs.length >= 3
                    width: parent.width
                    height: visible ? tabs.height : 0
                    EdgeDockFlow {
                        id: tabs
                        objectName: "lensTabs"
                        x: -9
                        width: parent.width + 9
                        height: childrenRect.height
                        spacing: 4
                        lineSpacing: 6
                        Repeater {
                            model: dock.lensTabs
                            delegate: TodoDockFilterTab {
                                required property var modelData
                                title: modelData.title
                                mark: modelData.mark
                                selected: modelData.selected
                                help: modelData.help
                                onClicked: dock.selectLens(modelData.id)
                            }
                        }
                    }
                }
            }

            // The list, fading in under the header over its top 16 points.
            Flickable {
                id: list
                objectName: "todoList"
                y: header.y + header.height + 4
                width: parent.width
                height: parent.height - y
                contentWidth: width
                contentHeight: entries.implicitHeight + 36
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                interactive: contentHeight > height

                Column {
                    id: entries
                    x: 12
                    y: 12
                    width: list.width - 24
                    spacing: 12
                    // No hover or clicks on rows while the list scrolls.
                    enabled: !list.moving

                    // The notice, the empty panel and the line under the notes are made while shown.
                    TodoDockPresence {
                        id: problemPresence
                        objectName: "problemPresence"
                        shown: dock.showsProblemNotice
                        offset: -3
                        width: parent.width
                        Loader {
                            active: problemPresence.present
                            width: parent.width
                            sourceComponent: Item {
                                implicitHeight: notice.implicitHeight
                                EdgeDockNotice {
                                    id: notice
                                    objectName: "todoProblem"
                                    x: 8
                                    width: parent.width - 16
                                    message: dock.problem
                                }
                            }
                        }
                    }

                    // The notes, the work sections and the finished pile: one list of rows on the
                    // notes' and the pile's cards, so that a note ticked off or re-opened moves
                    // with its row.
                    Item {
                        id: notesBlock
                        width: parent.width
                        // The last group's card ends 4 points below its last row.
                        implicitHeight: notesColumn.height + 4

                        // Folding fades the pile's rows out; they stay made while folded.
                        TodoDockPresence {
                            id: pileRows
                            objectName: "finishedRows"
                            shown: !dock.finishedCollapsed
                        }

                        Column {
                            id: notesColumn
                            width: parent.width

                            TodoDockPresence {
                                id: notesPresence
                                objectName: "notesPresence"
                                shown: dock.showsNotesGroup
                                offset: -5
                                width: parent.width
                                Item {
                                    width: parent.width
                                    height: notesHead.height
                                    TodoDockCardSlice {
                                        objectName: "notesGroup"
                                        roundsTop: true
                                        roundsBottom: dock.openCount === 0
                                    }
                                    Column {
                                        id: notesHead
                                        width: parent.width
                                        Item {
                                            width: parent.width
                                            height: notesTitle.height + 16
                                            TodoDockGroupTitle {
                                                id: notesTitle
                                                x: 12
                                                y: 11
                                                width: parent.width - 24
                                                title: "Notes"
                                                symbol: "checklist"
                                                count: dock.openCount
                                            }
                                        }
                                        TodoDockPresence {
                                            id: composerPresence
                                            objectName: "composerPresence"
                                            shown: dock.isComposing
                                            slides: true
                                            width: parent.width
                                            Loader {
                                                objectName: "composer"
                                                active: composerPresence.present
                                                width: parent.width
                                                sourceComponent: TodoDockNoteForm {
                                                    width: parent ? parent.width : 316
                                                    text: dock.composeText
                                                    color: dock.composeColor
                                                    hasDue: false
                                                    now: dock.now
                                                    isNew: true
                                                    confirmTitle: "Add"
                                                    problem: dock.problem
                                                    hasDelete: false
                                                    onTextEdited: value => dock.composeText = value
                                                    onColorPicked: index => dock.composeColor = index
                                                    onCancelRequested: dock.cancelEditing()
                                                    onConfirmRequested: dock.submitNew()
                                                }
                                            }
                                        }
                                        // The composer's divider from the notes under it.
                                        TodoDockRowDivider {
                                            objectName: "groupDivider"
                                            visible: composerPresence.present && dock.openCount > 0
                                            width: parent.width
                                        }
                                        TodoDockPresence {
                                            id: emptyPresence
                                            objectName: "emptyPresence"
                                            shown: dock.showsEmptyPanel
                                            offset: 6
                                            width: parent.width
                                            Loader {
                                                active: emptyPresence.present
                                                width: parent.width
                                                sourceComponent: TodoDockEmptyPanel {
                                                    objectName: "notesEmpty"
                                                    symbol: "sparkles"
                                                    title: "Your desk is clear"
                                                    message: "Jot a thought and come back to it without leaving what you’re doing — or type @todos in Quorvel: “remind me to renew the domain tomorrow at 3”."
                                                    actionTitle: "Add a note"
                                                    hasAction: true
                                                    onAction: dock.startComposing()
                                                }
                                            }
                                        }
                                        TodoDockPresence {
                                            id: nothingOpenPresence
                                            shown: dock.showsNothingOpen
                                            width: parent.width
                                            Loader {
                                                active: nothingOpenPresence.present
                                                width: parent.width
                                                sourceComponent: Item {
                                                    implicitHeight: nothingOpen.implicitHeight + 18
                                                    Text {
                                                        id: nothingOpen
                                                        objectName: "nothingOpen"
                                                        x: 12
                                                        y: 9
                                                        width: parent.width - 24
                                                        wrapMode: Text.Wrap
                                                        text: "Nothing open — everything here is done."
                                                        font.family: Theme.fontFamily
                                                        font.pointSize: Theme.textSize(12)
                                                        color: TodoDockKit.emptyMessage
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                            }

                            TodoDockNoteRows {
                                id: rows
                                objectName: "notes"
                                width: parent.width
                                offset: -5
                                model: dock.notes
                                scroller: list
                                delegate: TodoDockNoteEntry {
                                    dock: root.model
                                    width: entries.width
                                    heading: headingRow
                                    pileShown: pileRows.progress
                                }
                            }
                        }
                    }
                }
            }
            // Rows fade out under the header: the top 16 points of the list blend into the card.
            Rectangle {
                objectName: "listFade"
                y: list.y
                width: list.width
                height: 16
                enabled: false
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(5 / 255, 6 / 255, 7 / 255, 0.97) }
                    GradientStop { position: 1; color: Qt.rgba(5 / 255, 6 / 255, 7 / 255, 0) }
                }
            }
        }
    }

    // The list's heading row: the end of the notes' card, the work sections, the pile's title.
    Component {
        id: headingRow
        Column {
            width: entries.width
            spacing: 12

            // The notes' card below its last row.
            Item {
                visible: notesPresence.present
                width: parent.width
                height: 4
            }
            TodoDockPresence {
                id: linearPresence
                shown: dock.showsLinear
                offset: 5
                width: parent.width
                Loader {
                    objectName: "linearSlot"
                    active: linearPresence.present
                    width: parent.width
                    sourceComponent: TodoDockLinearSection { dock: root.model; width: entries.width }
                }
            }
            TodoDockPresence {
                id: gitHubPresence
                shown: dock.showsGitHub
                offset: 5
                width: parent.width
                Loader {
                    objectName: "gitHubSlot"
                    active: gitHubPresence.present
                    width: parent.width
                    sourceComponent: TodoDockGitHubSection { dock: root.model; width: entries.width }
                }
            }
            TodoDockPresence {
                id: pilePresence
                objectName: "finishedPresence"
                shown: dock.showsFinished
                offset: 5
                width: parent.width
                // The pile's title is made while the pile shows, and otherwise two frames after
                // the list was first drawn (after the frame that follows the first at once):
                // neither the first frames nor a first tick-off make it.
                Loader {
                    id: pileTitleSlot
                    property bool early: false
                    property bool armed: false
                    active: pilePresence.present || early
                    width: parent.width
                    Connections {
                        target: rows.framed && !pileTitleSlot.early ? root.Window.window : null
                        function onAfterAnimating() {
                            if (pileTitleSlot.armed) {
                                pileTitleSlot.early = true
                            } else {
                                pileTitleSlot.armed = true
                                root.Window.window.update()
                            }
                        }
                    }
                    sourceComponent: Item {
                        width: parent ? parent.width : 0
                        height: pileTitle.height + 16
                        TodoDockCardSlice {
                            objectName: "finishedGroup"
                            roundsTop: true
                            roundsBottom: dock.finishedCollapsed
                        }
                        TodoDockGroupTitle {
                            id: pileTitle
                            x: 12
                            y: 11
                            width: parent.width - 24
                            title: "Finished"
                            symbol: "checkmark.circle"
                            count: dock.finishedCount
                            // The pills swap with a fade; the row's room follows.
                            TodoDockPresence {
                                shown: !dock.confirmingClear
                                horizontal: true
                                anchors.verticalCenter: parent.verticalCenter
                                TodoDockPillButton {
                                    objectName: "askClear"
                                    label: "Clear"
                                    help: "Delete everything in this pile"
                                    onClicked: dock.askClear()
                                }
                            }
                            TodoDockPresence {
                                id: confirmPresence
                                objectName: "confirmPresence"
                                shown: dock.confirmingClear
                                horizontal: true
                                anchors.verticalCenter: parent.verticalCenter
                                // The confirmation's pills are made while it is asked.
                                Loader {
                                    active: confirmPresence.present
                                    sourceComponent: Row {
                                        spacing: 6
                                        TodoDockPillButton {
                                            objectName: "keepFinished"
                                            label: "Keep"
                                            onClicked: dock.keepFinished()
                                        }
                                        TodoDockPillButton {
                                            objectName: "clearFinished"
                                            label: dock.clearTitle
                                            role: "destructive"
                                            onClicked: dock.clearFinished()
                                        }
                                    }
                                }
                            }
                            PlainClickableButton {
                                objectName: "foldFinished"
                                anchors.verticalCenter: parent.verticalCenter
                                padding: 0
                                Accessible.name: dock.finishedCollapsed ? "Show finished work" : "Hide finished work"
                                PanelToolTip.visible: hovered
                                PanelToolTip.text: dock.finishedCollapsed ? "Show finished work" : "Hide finished work"
                                onClicked: dock.toggleFinishedCollapsed()
                                contentItem: Item {
                                    implicitWidth: 22
                                    implicitHeight: 22
                                    Symbol {
                                        anchors.centerIn: parent
                                        name: "chevron.down"
                                        size: 9
                                        color: TodoDockKit.emptyMessage
                                        rotation: dock.finishedCollapsed ? -90 : 0
                                        Behavior on rotation {
                                            enabled: !root.reduceMotion
                                            NumberAnimation { duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Escape closes the open form; with no form open, it hides the dock.
    EdgeDockEscape {
        kind: root.kind
        onTriggered: {
            if (dock.isEditing)
                dock.cancelEditing()
            else if (!dock.exitCommand())
                EdgeDockTheme.conceal(root.kind)
        }
    }
}
