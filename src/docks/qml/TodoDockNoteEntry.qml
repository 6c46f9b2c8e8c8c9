import QtQuick
import Quorvel

// One row of the dock's note list: a note's row, or its editor while the dock edits it; a bare
// stand-in of the likely height of the notes it stands for; or the heading row, made from
// `heading`. A row of a finished note takes `pileShown` of its room (the pile folds).
Item {
    id: root

    required property TodoDockViewModel dock
    // The row of the dock's note list (kind, noteId, title, detail, … likelyHeight, lastInGroup).
    required property var model
    required property int index
    property Component heading: null
    property real pileShown: 1
    readonly property bool standsIn: model.kind === "standIn"
    readonly property bool isNote: model.kind === "note"
    readonly property bool isEditing: isNote && dock.editingID === model.noteId
    // Moved by the list's enter and leave transitions (the pile's rows only fade).
    property real shift: 0
    readonly property real gap: model.lastInGroup ? 0 : 1
    readonly property real fold: model.isDone ? pileShown : 1

    width: parent ? parent.width : 316
    // The row and its editor take turns in place, crossfading; the room follows.
    height: ((content.item ? content.item.implicitHeight : model.likelyHeight) + gap) * fold
    visible: height > 0
    opacity: fold

    // The group's card behind the row (the heading draws its own parts).
    TodoDockCardSlice {
        visible: root.model.kind !== "heading"
        roundsBottom: root.model.lastInGroup
    }

    Loader {
        id: content
        active: !root.standsIn
        width: root.width
        sourceComponent: root.isNote ? noteContent : root.heading
    }

    Component {
        id: noteContent
        Item {
            width: root.width
            implicitHeight: rowPresence.implicitHeight + (editor.item ? editor.item.implicitHeight : 0)
            // The stand-in has nothing to draw: the shift moves what it shows.
            y: root.model.isDone ? 0 : root.shift

            // The row fades out as its editor fades in, and back: its part of the room follows
            // the editor's fade (the editor is made while the note is edited).
            Item {
                id: rowPresence
                readonly property real progress: editor.item ? 1 - editor.item.progress : 1
                width: root.width
                implicitHeight: progress * noteRow.implicitHeight
                visible: progress > 0
                opacity: progress
                enabled: !root.isEditing
                TodoDockNoteRow {
                    id: noteRow
                    width: root.width
                    noteId: root.model.noteId
                    title: root.model.title
                    detail: root.model.detail
                    isDone: root.model.isDone
                    colorIndex: root.model.colorIndex
                    isOverdue: root.model.isOverdue
                    hasDue: root.model.hasDue
                    dueLabel: root.model.dueLabel
                    dueTint: root.model.dueTint
                    hasSource: root.model.hasSource
                    sourceURL: root.model.sourceURL
                    sourceLabel: root.model.sourceLabel
                    showsMetaLine: root.model.showsMetaLine
                    tooltip: root.model.tooltip
                    onToggleRequested: root.dock.toggle(root.model.noteId)
                    onEditRequested: root.dock.beginEditing(root.model.noteId)
                    onSourceRequested: url => root.dock.openSource(url)
                }
            }
            // The editor's part is made while the note is edited and until it has faded out.
            Loader {
                id: editor
                active: root.isEditing || (item !== null && item.present)
                width: root.width
                sourceComponent: TodoDockPresence {
                    id: editorPresence
                    // Made hidden, so that it fades in as the row fades out.
                    property bool ready: false
                    Component.onCompleted: ready = true
                    shown: ready && root.isEditing
                    width: root.width
                    Loader {
                        active: editorPresence.present
                        width: root.width
                        sourceComponent: TodoDockNoteForm {
                            width: root.width
                            text: root.dock.editingText
                            color: root.dock.editingColor
                            hasDue: root.dock.editingHasDue
                            dueAt: root.dock.editingDueAt
                            dueHasTime: root.dock.editingDueHasTime
                            now: root.dock.now
                            isNew: false
                            confirmTitle: "Save"
                            problem: root.dock.problem
                            hasDelete: true
                            onTextEdited: value => root.dock.editingText = value
                            onColorPicked: index => root.dock.editingColor = index
                            onDueCleared: root.dock.clearEditingDue()
                            onPhraseApplied: root.dock.applyEditingPhrase()
                            onDeleteRequested: root.dock.deleteEditing()
                            onCancelRequested: root.dock.cancelEditing()
                            onConfirmRequested: root.dock.saveEditing()
                        }
                    }
                }
            }
            // The divider after the row, but for the last one of its group; indented 40 left and 12 right.
            Rectangle {
                objectName: "rowDivider"
                visible: !root.model.lastInGroup
                x: 40
                y: parent.implicitHeight
                width: Math.max(0, root.width - 52)
                height: 1
                color: TodoDockKit.rowDivider
            }
        }
    }
}
