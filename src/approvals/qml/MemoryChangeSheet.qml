import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// The confirmation card of a memory change: what would be stored or removed, word for word, and
// two answers. It decides nothing itself: "Keep As Is" and the close button emit
// `cancelRequested`, the confirm button (and Return) `confirmRequested`.
Item {
    id: root

    // "kind" ("remember", "update", "forget"), optional "oldText" and "newText".
    property var change: ({})
    readonly property string kind: change && change.kind ? change.kind : "remember"
    readonly property bool hasOldText: change !== undefined && change !== null && change.oldText !== undefined
    readonly property bool hasNewText: change !== undefined && change !== null && change.newText !== undefined
    readonly property string title: kind === "update" ? "Update memory?" : (kind === "forget" ? "Forget this?" : "Save to memory?")
    readonly property string oldLabel: kind === "forget" ? "FORGET" : "REPLACE"
    readonly property string newLabel: kind === "update" ? "WITH" : "REMEMBER"
    readonly property string confirmLabel: kind === "update" ? "Update" : (kind === "forget" ? "Forget" : "Save")
    readonly property string confirmRole: kind === "forget" ? "destructive" : "primary"
    readonly property string note: kind === "forget" ? "Quorvel won't use this again." : "Used in future conversations."

    signal confirmRequested()
    signal cancelRequested()

    implicitHeight: Math.max(220, column.implicitHeight)
    focus: true
    Keys.onReturnPressed: root.confirmRequested()
    Keys.onEnterPressed: root.confirmRequested()
    Keys.onEscapePressed: root.cancelRequested()

    component Rule: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Qt.rgba(1, 1, 1, 0.085)
    }

    // Positioners rather than layouts inside the scroller: a layout there kept the sizes it had
    // before the sheet had its width (a box as narrow as its label, a fact wrapped word by word).
    component Section: Column {
        property string label
        property string body
        property bool struck: false
        width: parent ? parent.width : 0
        spacing: 6
        Text {
            text: parent.label
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10)
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
            color: Qt.rgba(1, 1, 1, 0.45)
        }
        Rectangle {
            width: parent.width
            height: bodyText.implicitHeight + 16
            radius: 8
            color: Theme.fieldFill
            border.color: Theme.fieldStroke
            border.width: 1
            TextEdit {
                id: bodyText
                objectName: "memoryChangeText"
                x: 10
                y: 8
                width: Math.max(0, parent.width - 20)
                text: parent.parent.body
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignLeft
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                font.weight: Font.Medium
                font.strikeout: parent.parent.struck
                color: parent.parent.struck ? Qt.rgba(1, 1, 1, 0.56) : Qt.rgba(1, 1, 1, 0.92)
            }
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        // Header: the brain mark, the title over "Memory", and the close button.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 12
            Layout.topMargin: 12
            Layout.bottomMargin: 10
            spacing: 10
            Symbol {
                name: "brain"
                size: 15
                color: Theme.textPrimary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    objectName: "memoryChangeTitle"
                    text: root.title
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(13.5)
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                Text {
                    text: "Memory"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    color: Theme.textSecondary
                }
            }
            ApprovalButton {
                objectName: "memoryChangeClose"
                text: "✕"
                role: "quiet"
                compact: true
                Accessible.name: "Close review"
                onClicked: root.cancelRequested()
            }
        }

        Rule {}

        Basic.ScrollView {
            id: scroller
            objectName: "memoryChangeScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 60
            clip: true
            Basic.ScrollBar.vertical.policy: Basic.ScrollBar.AlwaysOff
            Basic.ScrollBar.horizontal.policy: Basic.ScrollBar.AlwaysOff
            contentWidth: availableWidth

            Column {
                width: Math.max(0, scroller.availableWidth - 32)
                x: 16
                y: 14
                spacing: 16
                Section {
                    objectName: "memoryChangeOld"
                    visible: root.hasOldText
                    label: root.oldLabel
                    body: root.hasOldText ? root.change.oldText : ""
                    struck: root.kind === "update"
                }
                Section {
                    objectName: "memoryChangeNew"
                    visible: root.hasNewText
                    label: root.newLabel
                    body: root.hasNewText ? root.change.newText : ""
                }
                Item {
                    width: 1
                    height: 12
                }
            }
        }

        Rule {}

        // The answer bar.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 10
            Text {
                objectName: "memoryChangeNote"
                text: root.note
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.34)
            }
            Item {
                Layout.fillWidth: true
            }
            ApprovalButton {
                objectName: "memoryChangeKeep"
                text: "Keep As Is"
                role: "secondary"
                onClicked: root.cancelRequested()
            }
            ApprovalButton {
                objectName: "memoryChangeConfirm"
                text: root.confirmLabel
                role: root.confirmRole
                onClicked: root.confirmRequested()
            }
        }
    }
}
