import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The note card of the to-do dock: the composer of a new note, or the editor of one in place of
// its row. It owns nothing: the inputs come from the dock and every change is handed back.
Item {
    id: root

    property string text
    property int color: 0
    property bool hasDue: false
    property date dueAt
    property bool dueHasTime: false
    property date now: new Date()
    property bool isNew: true
    property string confirmTitle: isNew ? "Add" : "Save"
    property string problem
    property bool hasDelete: false
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property color accent: { EdgeDockTheme.revision; return EdgeDockTheme.accent }
    readonly property alias form: form

    signal textEdited(string text)
    signal colorPicked(int index)
    signal dueCleared()
    signal phraseApplied()
    signal deleteRequested()
    signal cancelRequested()
    signal confirmRequested()

    width: parent ? parent.width : 316
    implicitHeight: column.implicitHeight + 20

    TodoDockNoteFormModel {
        id: form
        text: root.text
        isNew: root.isNew
        hasDue: root.hasDue
        dueAt: root.dueAt
        dueHasTime: root.dueHasTime
        now: root.now
    }

    function confirm() {
        if (form.canConfirm)
            root.confirmRequested()
    }

    Column {
        id: column
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 10

        // The text field in its well.
        Item {
            width: parent.width
            height: 64 + 16
            EdgeDockFieldSurface {
                anchors.fill: parent
                cornerRadius: 10
                invalid: form.isOverLimit
            }
            EdgeDockTextView {
                id: field
                objectName: "noteField"
                x: 10
                y: 8
                width: parent.width - 20
                height: 64
                text: root.text
                placeholder: form.placeholder
                fontSize: 13
                focusOnAppear: true
                onTextChanged: if (text !== root.text) root.textEdited(text)
                onSubmitted: root.confirm()
            }
        }

        // The composer's reading of its due phrase.
        Row {
            objectName: "composerDueLine"
            visible: root.isNew && form.dueLine.length > 0
            spacing: 5
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "clock"; size: 9.5; color: root.accent }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.isNew ? form.dueLine : ""
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                font.weight: Font.Medium
                color: root.accent
            }
        }

        // The editor's due and the phrase it could take instead.
        EdgeDockFlow {
            objectName: "editorDueArea"
            visible: !root.isNew && (form.showsClear || form.phraseButton.length > 0)
            width: parent.width
            height: visible ? childrenRect.height : 0
            spacing: 8
            lineSpacing: 7
            Row {
                visible: form.showsClear
                spacing: 8
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "clock"; size: 9.5; color: root.accent }
                    Text {
                        objectName: "editorDueLine"
                        anchors.verticalCenter: parent.verticalCenter
                        text: form.showsClear ? form.dueLine : ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11.5)
                        font.weight: Font.Medium
                        color: root.accent
                    }
                }
                TodoDockPillButton {
                    objectName: "clearDue"
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Clear"
                    onClicked: root.dueCleared()
                }
            }
            TodoDockPillButton {
                objectName: "phraseButton"
                visible: form.phraseButton.length > 0
                label: form.phraseButton
                symbol: "clock"
                onClicked: root.phraseApplied()
            }
        }

        // The seven note colours.
        Row {
            spacing: 8
            Repeater {
                model: 7
                delegate: PlainClickableButton {
                    id: swatch
                    required property int index
                    readonly property bool tinted: EdgeDockPalette.noteIsTinted(index)
                    objectName: "swatch"
                    padding: 0
                    Accessible.name: EdgeDockPalette.noteName(index)
                    PanelToolTip.visible: hovered
                    PanelToolTip.text: EdgeDockPalette.noteName(index)
                    onClicked: root.colorPicked(index)
                    contentItem: Item {
                        implicitWidth: 20
                        implicitHeight: 20
                        Rectangle {
                            anchors.centerIn: parent
                            width: 12; height: 12; radius: 6
                            color: swatch.tinted ? EdgeDockPalette.noteColor(swatch.index) : "transparent"
                            border.width: 1
                            border.color: Qt.rgba(1, 1, 1, swatch.tinted ? 0.18 : 0.30)
                        }
                        Rectangle {
                            objectName: "swatchRing"
                            anchors.centerIn: parent
                            width: 18; height: 18; radius: 9
                            color: "transparent"
                            border.width: 1
                            border.color: Qt.rgba(1, 1, 1, 0.72)
                            opacity: root.color === swatch.index ? 1 : 0
                            Behavior on opacity {
                                enabled: !root.reduceMotion
                                NumberAnimation { duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
                            }
                        }
                    }
                }
            }
        }

        // The limit label, delete, cancel and confirm.
        Item {
            width: parent.width
            height: 22
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                EdgeDockRollingText {
                    objectName: "lengthHint"
                    visible: form.lengthHint.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: form.lengthHint
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.Medium
                    color: form.isOverLimit ? TodoDockKit.warningRed : TodoDockKit.faint
                }
                TodoDockPillButton {
                    objectName: "deleteNote"
                    visible: root.hasDelete
                    anchors.verticalCenter: parent.verticalCenter
                    label: "Delete"
                    symbol: "trash"
                    role: "destructive"
                    onClicked: root.deleteRequested()
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                TodoDockPillButton {
                    objectName: "cancelNote"
                    label: "Cancel"
                    onClicked: root.cancelRequested()
                }
                TodoDockPillButton {
                    objectName: "confirmNote"
                    label: root.confirmTitle
                    symbol: "return"
                    role: "primary"
                    enabled: form.canConfirm
                    help: form.confirmHelp(root.confirmTitle)
                    onClicked: root.confirm()
                }
            }
        }

        TodoDockPresence {
            shown: root.problem.length > 0
            offset: -3
            width: parent.width
            EdgeDockNotice {
                objectName: "formProblem"
                width: parent.width
                message: root.problem
            }
        }
    }
}
