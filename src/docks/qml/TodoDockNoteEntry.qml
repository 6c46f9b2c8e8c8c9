import QtQuick
import Quorvel

// One entry of a note group: the note's editor while the dock edits it, else its row. Until it is
// `made` (its list makes the entries near the view) it is a stand-in of the row's likely height.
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

    // Set once by the list as the entry comes near the view, or by opening its editor; it stays.
    property bool made: false
    onIsEditingChanged: if (isEditing) made = true

    width: parent ? parent.width : 316
    // The row and its editor take turns in place, crossfading; the room follows.
    height: content.item ? content.item.implicitHeight : likelyHeight
    transform: Translate { y: root.shift }

    // The stand-in's height: the row's padding, its title, up to three detail lines and the meta
    // line, with about 44 characters to a line.
    readonly property real likelyHeight: {
        const lines = text => text.split("\n").reduce((sum, line) => sum + Math.max(1, Math.ceil(line.length / 44)), 0)
        let height = 22 + 18 * lines(title)
        if (!isDone && detail.length > 0)
            height += 4 + 17 * Math.min(3, lines(detail))
        if (showsMetaLine)
            height += 4 + 15
        return height
    }

    Loader {
        id: content
        active: root.made
        width: root.width
        sourceComponent: Item {
            width: root.width
            implicitHeight: rowPresence.implicitHeight + (editor.item ? editor.item.implicitHeight : 0)

            TodoDockPresence {
                id: rowPresence
                shown: !root.isEditing
                width: root.width
                TodoDockNoteRow {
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
        }
    }
    // The divider after the row, indented 40 left and 12 right.
    Rectangle {
        objectName: "rowDivider"
        visible: root.hasDivider
        x: 40
        y: root.height
        width: Math.max(0, root.width - 52)
        height: 1
        color: TodoDockKit.rowDivider
    }
}
