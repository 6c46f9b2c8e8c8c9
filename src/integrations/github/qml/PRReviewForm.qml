import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// The review form of the "/pr" card: how it is published, the branch, notices, title and
// description, the verification checklist and review notes, the changes with their diff, and the
// footer. The edits live in `sheet` (a PullRequestSheet), which also says what they allow.
Item {
    id: root

    property var sheet
    readonly property var review: sheet ? sheet.review : ({})
    readonly property var form: sheet ? sheet.form : ({})
    readonly property string mode: sheet ? sheet.mode : "pullRequest"
    readonly property var existing: review.existingPR

    component Caption: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 1, 1, 0.34)
    }

    component Notice: Rectangle {
        property string symbol
        property color tint: "white"
        property real tintOpacity: 0.56
        property real fillOpacity: 0.04
        property real borderOpacity: 0.08
        default property alias content: textColumn.data
        Layout.fillWidth: true
        implicitHeight: noticeRow.implicitHeight + 20
        radius: 10
        color: Qt.rgba(tint.r, tint.g, tint.b, fillOpacity)
        border.width: 0.5
        border.color: Qt.rgba(tint.r, tint.g, tint.b, borderOpacity)
        RowLayout {
            id: noticeRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            Symbol {
                Layout.alignment: Qt.AlignTop
                name: parent.parent.symbol
                size: 12
                color: Qt.rgba(parent.parent.tint.r, parent.parent.tint.g, parent.parent.tint.b, parent.parent.tintOpacity)
            }
            ColumnLayout {
                id: textColumn
                Layout.fillWidth: true
                spacing: 2
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: content.implicitHeight + 26
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: content
                x: 16
                y: 14
                width: scroller.width - 32
                spacing: 12

                // 1. Mode row.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    ApprovalActionChip {
                        objectName: "prRepoChip"
                        title: root.review.slug || ""
                        symbol: "book.closed"
                        help: "Choose a different repository…"
                        emphasized: true
                        opensChooser: true
                        onClicked: root.sheet.browseRepos()
                    }
                    ApprovalMenuChip {
                        id: modeChip
                        objectName: "prModeChip"
                        title: root.form.modeTitle || ""
                        isSet: true
                        enabled: root.review.canOpenPR || false
                        help: root.form.modeHelp || ""
                        menu: modeMenu
                        Symbol {
                            name: root.form.modeSymbol || ""
                            size: 10.5
                            color: root.mode === "pushToBase" ? Qt.rgba(1, 0.62, 0.04, 0.82) : Qt.rgba(1, 1, 1, 0.56)
                        }
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    Text {
                        objectName: "prFileCount"
                        visible: root.mode !== "issue"
                        text: root.review.fileCount || ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10.5)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.34)
                    }
                }
                Controls.Menu {
                    id: modeMenu
                    Repeater {
                        model: root.form.menu || []
                        Controls.MenuItem {
                            required property var modelData
                            text: modelData.title
                            enabled: modelData.enabled
                            icon.name: modelData.symbol
                            onTriggered: if (modelData.mode.length > 0) root.sheet.setMode(modelData.mode)
                        }
                    }
                }

                // 2. Branch row.
                RowLayout {
                    objectName: "prBranchRow"
                    visible: root.mode !== "issue"
                    Layout.fillWidth: true
                    spacing: 7
                    Symbol { name: "arrow.triangle.branch"; size: 10; color: Qt.rgba(1, 1, 1, 0.34) }
                    ApprovalChipSurface {
                        visible: root.mode === "pullRequest"
                        hovering: false
                        Layout.fillWidth: true
                        implicitHeight: 26
                        Basic.TextField {
                            objectName: "prBranchField"
                            anchors.fill: parent
                            leftPadding: 8
                            rightPadding: 8
                            background: null
                            placeholderText: "branch-name"
                            font.family: Theme.monoFontFamily
                            font.pointSize: Theme.textSize(12)
                            color: Qt.rgba(1, 1, 1, 0.92)
                            text: root.sheet ? root.sheet.branch : ""
                            onTextEdited: root.sheet.branch = text
                            PanelToolTip.text: "The review branch this pull request is opened from"
                            PanelToolTip.visible: hovered
                        }
                    }
                    Text {
                        visible: root.mode !== "pullRequest"
                        text: root.mode === "updatePullRequest" && root.existing ? root.existing.branch : (root.review.baseBranch || "")
                        font.family: Theme.monoFontFamily
                        font.pointSize: Theme.textSize(12)
                        color: Qt.rgba(1, 1, 1, 0.56)
                        elide: Text.ElideMiddle
                    }
                    Symbol { name: "arrow.right"; size: 9; color: Qt.rgba(1, 1, 1, 0.34) }
                    Text {
                        objectName: "prBranchTarget"
                        text: root.mode === "pullRequest" ? (root.review.baseBranch || "")
                            : root.mode === "updatePullRequest" && root.existing ? "PR #" + root.existing.number
                            : "origin/" + (root.review.baseBranch || "")
                        font.family: Theme.monoFontFamily
                        font.pointSize: Theme.textSize(12)
                        color: Qt.rgba(1, 1, 1, 0.56)
                        elide: Text.ElideMiddle
                    }
                    Item { visible: root.mode !== "pullRequest"; Layout.fillWidth: true }
                }

                // 3. Notices.
                Notice {
                    objectName: "prExistingNotice"
                    visible: root.mode === "updatePullRequest" && !!root.existing
                    symbol: "arrow.triangle.merge"
                    Text { text: "Adding to an open pull request"; color: Qt.rgba(1, 1, 1, 0.92); font.pointSize: Theme.textSize(11); font.weight: Font.DemiBold; font.family: Theme.fontFamily }
                    Text {
                        Layout.fillWidth: true
                        text: root.existing ? "#" + root.existing.number + (root.existing.title.length > 0 ? " · " + root.existing.title : "") : ""
                        color: Qt.rgba(1, 1, 1, 0.56); font.pointSize: Theme.textSize(11); font.family: Theme.fontFamily
                        maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight
                    }
                    Text { text: "Its title and description stay as they are."; color: Qt.rgba(1, 1, 1, 0.34); font.pointSize: Theme.textSize(10.5); font.family: Theme.fontFamily }
                }
                Notice {
                    objectName: "prDirectNotice"
                    visible: root.mode === "pushToBase"
                    symbol: "bolt.fill"
                    tint: Qt.rgba(1, 0.62, 0.04, 1)
                    tintOpacity: 0.72
                    fillOpacity: 0.07
                    borderOpacity: 0.18
                    Text { text: "Direct publish"; color: Qt.rgba(1, 1, 1, 0.92); font.pointSize: Theme.textSize(11.5); font.weight: Font.DemiBold; font.family: Theme.fontFamily }
                    Text {
                        Layout.fillWidth: true
                        text: "This bypasses pull-request review. GitHub branch rules can still reject the push."
                        color: Qt.rgba(1, 1, 1, 0.56); font.pointSize: Theme.textSize(10.5); font.weight: Font.Medium; font.family: Theme.fontFamily
                        wrapMode: Text.Wrap
                    }
                }
                Notice {
                    objectName: "prSecretNotice"
                    visible: (root.review.detectedSecrets || []).length > 0
                    symbol: "eye.trianglebadge.exclamationmark"
                    tint: Qt.rgba(1, 0.84, 0.04, 1)
                    tintOpacity: 0.7
                    fillOpacity: 0.08
                    borderOpacity: 0.22
                    Text {
                        objectName: "prSecretText"
                        Layout.fillWidth: true
                        text: root.review.secretWarning || ""
                        color: Qt.rgba(1, 1, 1, 0.56); font.pointSize: Theme.textSize(11); font.family: Theme.fontFamily
                        wrapMode: Text.Wrap
                    }
                }

                // 4–5. Title and description.
                ApprovalTitleField {
                    objectName: "prTitleField"
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    placeholder: root.form.titlePlaceholder || ""
                    wraps: true
                    text: root.sheet ? root.sheet.title : ""
                    onTextChanged: if (root.sheet && text !== root.sheet.title) root.sheet.title = text
                }
                ApprovalFieldSurface {
                    Layout.fillWidth: true
                    implicitHeight: Math.min(Math.max(bodyEdit.contentHeight, 4 * 17), 12 * 17) + 20
                    Basic.TextArea {
                        id: bodyEdit
                        objectName: "prBodyField"
                        anchors.fill: parent
                        padding: 10
                        background: null
                        wrapMode: TextEdit.Wrap
                        placeholderText: root.form.bodyPlaceholder || ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12.5)
                        color: Qt.rgba(1, 1, 1, 0.92)
                        text: root.sheet ? root.sheet.bodyText : ""
                        onTextChanged: if (root.sheet && text !== root.sheet.bodyText) root.sheet.bodyText = text
                    }
                }

                // 8. Verification checklist.
                ColumnLayout {
                    objectName: "prChecklist"
                    visible: root.form.showsChecklist || false
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 7
                    RowLayout {
                        spacing: 8
                        ApprovalLabel { caption: "CODE CHECKLIST" }
                        Rectangle {
                            implicitWidth: badge.implicitWidth + 10
                            implicitHeight: badge.implicitHeight + 4
                            radius: 4
                            color: Qt.rgba(1, 1, 1, 0.055)
                            Text { id: badge; anchors.centerIn: parent; text: "FROM DIFF"; font.pointSize: Theme.textSize(8.5); font.bold: true; font.letterSpacing: 0.35; color: Qt.rgba(1, 1, 1, 0.34); font.family: Theme.fontFamily }
                        }
                        Item { Layout.fillWidth: true }
                        Symbol {
                            name: root.form.allChecked ? "checkmark.circle.fill" : "circle.dotted"
                            size: 9.5
                            color: root.form.allChecked ? Qt.rgba(0.2, 0.84, 0.4, 0.68) : Qt.rgba(1, 1, 1, 0.25)
                        }
                        Text {
                            objectName: "prCheckCount"
                            text: root.form.checkCount || ""
                            font.family: Theme.monoFontFamily
                            font.pointSize: Theme.textSize(10)
                            font.weight: Font.DemiBold
                            color: root.form.anyChecked ? Qt.rgba(1, 1, 1, 0.52) : Qt.rgba(1, 1, 1, 0.3)
                        }
                    }
                    ApprovalFieldSurface {
                        Layout.fillWidth: true
                        implicitHeight: checks.implicitHeight
                        ColumnLayout {
                            id: checks
                            width: parent.width
                            spacing: 0
                            Repeater {
                                model: root.review.tests || []
                                PlainClickableButton {
                                    id: check
                                    required property int index
                                    required property var modelData
                                    readonly property bool ticked: root.sheet && root.sheet.checkedTests.indexOf(index) >= 0
                                    Layout.fillWidth: true
                                    implicitHeight: checkRow.implicitHeight + 18
                                    onClicked: root.sheet.toggleTest(index)
                                    contentItem: Item {}
                                    RowLayout {
                                        id: checkRow
                                        anchors.left: parent.left
                                        anchors.right: parent.right
                                        anchors.margins: 11
                                        y: 9
                                        spacing: 9
                                        Symbol {
                                            Layout.alignment: Qt.AlignTop
                                            name: check.ticked ? "checkmark.square.fill" : "square"
                                            size: 13
                                            color: check.ticked ? Qt.rgba(0.2, 0.84, 0.4, 0.7) : Qt.rgba(1, 1, 1, 0.28)
                                        }
                                        Text {
                                            Layout.fillWidth: true
                                            text: check.modelData
                                            wrapMode: Text.Wrap
                                            font.family: Theme.fontFamily
                                            font.pointSize: Theme.textSize(12)
                                            color: check.ticked ? Qt.rgba(1, 1, 1, 0.48) : Qt.rgba(1, 1, 1, 0.8)
                                        }
                                    }
                                }
                            }
                        }
                    }
                    Caption { text: root.form.checklistCaption || "" }
                }

                // 9. Review notes (never published).
                ColumnLayout {
                    objectName: "prNotes"
                    visible: root.form.showsNotes || false
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 7
                    ApprovalLabel { objectName: "prNotesLabel"; caption: root.form.notesLabel || "" }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: notes.implicitHeight + 20
                        radius: 10
                        color: Qt.rgba(1, 0.62, 0.04, 0.07)
                        border.width: 0.5
                        border.color: Qt.rgba(1, 0.62, 0.04, 0.2)
                        ColumnLayout {
                            id: notes
                            x: 10
                            y: 10
                            width: parent.width - 20
                            spacing: 7
                            Repeater {
                                model: root.review.gaps || []
                                RowLayout {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Symbol { Layout.alignment: Qt.AlignTop; name: "exclamationmark.triangle"; size: 10.5; color: Qt.rgba(1, 0.62, 0.04, 0.66) }
                                    Text { Layout.fillWidth: true; text: parent.modelData; wrapMode: Text.Wrap; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11.5); color: Qt.rgba(1, 1, 1, 0.56) }
                                }
                            }
                        }
                    }
                    Caption { text: root.form.notesCaption || "" }
                }

                // 10. Changes and diff.
                ColumnLayout {
                    objectName: "prChanges"
                    visible: root.form.showsChanges || false
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 7
                    PlainClickableButton {
                        objectName: "prDiffToggle"
                        Layout.fillWidth: true
                        implicitHeight: 20
                        onClicked: root.sheet.showsDiff = !root.sheet.showsDiff
                        contentItem: RowLayout {
                            spacing: 8
                            ApprovalLabel { caption: "CHANGES" }
                            Text { text: root.review.fileCount || ""; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.34) }
                            Item { Layout.fillWidth: true }
                            Text { text: root.sheet && root.sheet.showsDiff ? "Hide diff" : "Review diff"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10.5); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.56) }
                            Symbol { name: "chevron.down"; size: 8.5; color: Qt.rgba(1, 1, 1, 0.34); rotation: root.sheet && root.sheet.showsDiff ? 180 : 0 }
                        }
                    }
                    Rectangle {
                        objectName: "prDiff"
                        visible: root.sheet ? root.sheet.showsDiff : false
                        Layout.fillWidth: true
                        implicitHeight: Math.min(190, diffColumn.implicitHeight + 20)
                        radius: 10
                        color: Qt.rgba(0, 0, 0, 0.22)
                        border.width: 0.5
                        border.color: Qt.rgba(1, 1, 1, 0.07)
                        clip: true
                        Flickable {
                            anchors.fill: parent
                            anchors.margins: 10
                            contentHeight: diffColumn.implicitHeight
                            Column {
                                id: diffColumn
                                width: parent.width
                                Repeater {
                                    model: parent.parent.parent.visible ? (root.review.diffLines || []) : []
                                    TextEdit {
                                        required property var modelData
                                        width: diffColumn.width
                                        readOnly: true
                                        selectByMouse: true
                                        text: modelData.text
                                        font.family: Theme.monoFontFamily
                                        font.pointSize: Theme.textSize(10.5)
                                        color: modelData.kind === "added" ? Qt.rgba(0.2, 0.84, 0.4, 0.72)
                                            : modelData.kind === "removed" ? Qt.rgba(1, 0.27, 0.23, 0.7)
                                            : modelData.kind === "hunk" ? Qt.rgba(0.2, 0.8, 0.9, 0.55)
                                            : modelData.kind === "header" ? Qt.rgba(1, 1, 1, 0.4) : Qt.rgba(1, 1, 1, 0.5)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 10
            Text {
                objectName: "prCaption"
                Layout.fillWidth: true
                text: root.form.caption || ""
                wrapMode: Text.Wrap
                maximumLineCount: 2
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                color: root.mode === "pushToBase" ? Qt.rgba(1, 0.62, 0.04, 0.82) : Qt.rgba(1, 1, 1, 0.34)
            }
            ApprovalButton {
                objectName: "prCancel"
                text: "Cancel"
                role: "secondary"
                onClicked: root.sheet.dismiss()
            }
            ApprovalButton {
                id: submitButton
                objectName: "prSubmit"
                text: root.form.submitTitle || ""
                role: root.form.submitRole || "primary"
                enabled: root.form.canSubmit || false
                onClicked: root.sheet.submit()
                PanelToolTip.text: (root.form.submitTitle || "") + " (Ctrl+Return)"
                PanelToolTip.visible: hovered
            }
        }
    }

    // Only while shown: a hidden screen's Escape would make every other Escape ambiguous.
    Shortcut {
        sequence: "Escape"
        enabled: root.visible
        onActivated: root.sheet.dismiss()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: submitButton.enabled
        onActivated: root.sheet.submit()
    }
}
