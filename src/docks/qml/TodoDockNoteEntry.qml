import QtQuick
import Quorvel

// One entry of a note group: the note's editor while the dock edits it, else its row.
Item {
    id: root

    required property TodoDockViewModel dock
    required property string noteId
    required property string text
    required property string title
    required property string detail
    required property bool isDone
    required property int colorIndex
    required property bool isOverdue
    required property bool hasDue
    required property string dueLabel
    required property string dueTint
    required property bool hasSource
    required property string sourceURL
    required property string sourceLabel
    required property bool showsMetaLine
    required property string tooltip
    readonly property bool isEditing: dock.editingID === noteId
    // Moved by the list's enter and leave transitions.
    property real shift: 0
    // The divider after the row, but for the last one of its list.
    readonly property bool hasDivider: ListView.view ? index >= 0 && index < ListView.view.count - 1 : false
    required property int index

    width: parent ? parent.width : 316
    // The row and its editor take turns in place, crossfading; the room follows.
    height: rowPresence.implicitHeight + editorPresence.implicitHeight
    transform: Translate { y: root.shift }

    TodoDockPresence {
        id: rowPresence
        shown: !root.isEditing
        width: root.width
        TodoDockNoteRow {
            id: row
            width: root.width
            noteId: root.noteId
            title: root.title
            detail: root.detail
            isDone: root.isDone
            colorIndex: root.colorIndex
            isOverdue: root.isOverdue
            hasDue: root.hasDue
            dueLabel: root.dueLabel
            dueTint: root.dueTint
            hasSource: root.hasSource
            sourceURL: root.sourceURL
            sourceLabel: root.sourceLabel
            showsMetaLine: root.showsMetaLine
            tooltip: root.tooltip
            onToggleRequested: root.dock.toggle(root.noteId)
            onEditRequested: root.dock.beginEditing(root.noteId)
            onSourceRequested: url => root.dock.openSource(url)
        }
    }
    TodoDockPresence {
        id: editorPresence
        shown: root.isEditing
        width: root.width
        Loader {
            id: editor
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
    TodoDockRowDivider {
        objectName: "rowDivider"
        visible: root.hasDivider
        y: root.height
        width: root.width
    }
}
