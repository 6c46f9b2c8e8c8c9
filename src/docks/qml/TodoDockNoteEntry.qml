import QtQuick
import Quorvel

// One entry of a note group: the note's editor while the dock edits it, else its row. Until it is
// `made` (its list makes the entries near the view) it is a bare stand-in of the row's likely
// height, reading no more of the note than that.
Item {
    id: root

    required property TodoDockViewModel dock
    // The note's row of the dock's note list (noteId, title, detail, … likelyHeight).
    required property var model
    required property int index
    readonly property bool isEditing: dock.editingID === model.noteId
    // Moved by the list's enter and leave transitions.
    property real shift: 0
    // Set once by the list as the entry comes near the view, or by opening its editor; it stays.
    property bool made: false
    onIsEditingChanged: if (isEditing) made = true

    width: parent ? parent.width : 316
    // The row and its editor take turns in place, crossfading; the room follows.
    height: content.item ? content.item.implicitHeight : model.likelyHeight

    Loader {
        id: content
        active: root.made
        width: root.width
        sourceComponent: Item {
            width: root.width
            implicitHeight: rowPresence.implicitHeight + (editor.item ? editor.item.implicitHeight : 0)
            // The stand-in has nothing to draw: the shift moves what it shows.
            transform: Translate { y: root.shift }

            TodoDockPresence {
                id: rowPresence
                shown: !root.isEditing
                width: root.width
                TodoDockNoteRow {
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
            // The divider after the row, but for the last one of its list; indented 40 left and 12 right.
            Rectangle {
                objectName: "rowDivider"
                visible: root.ListView.view ? root.index >= 0 && root.index < root.ListView.view.count - 1 : false
                x: 40
                y: parent.height
                width: Math.max(0, root.width - 52)
                height: 1
                color: TodoDockKit.rowDivider
            }
        }
    }
}
