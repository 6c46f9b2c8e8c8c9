import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The approval kit on a dark card: header, title fields, chips, captions, field surfaces, the
// status card in its glyphs and layouts, and the progress strip.
Rectangle {
    color: Qt.rgba(12 / 255, 13 / 255, 17 / 255, 1)

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ColumnLayout {
            Layout.preferredWidth: 460
            Layout.alignment: Qt.AlignTop
            spacing: 12

            ApprovalCardHeader {
                Layout.fillWidth: true
                markKind: "asset"
                markName: "GmailLogo"
                title: "Email draft"
                subtitle: "To ana@example.com · from your Google account"
                ApprovalShortcutHint { anchors.verticalCenter: parent.verticalCenter }
            }
            ApprovalCardHeader {
                Layout.fillWidth: true
                markKind: "symbol"
                markName: "trash"
                title: "Delete calendar event"
                subtitle: ""
                closeDisabled: true
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 44
                ApprovalFieldSurface { anchors.fill: parent }
                ApprovalTitleField {
                    anchors.fill: parent
                    anchors.margins: 10
                    placeholder: "Issue title"
                    text: "Crash when the vault folder is renamed"
                }
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: titleInvalid.implicitHeight + 20
                ApprovalFieldSurface { anchors.fill: parent; isInvalid: true }
                ApprovalTitleField {
                    id: titleInvalid
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    wraps: true
                    isInvalid: true
                    text: "A title that runs on for long enough to wrap onto a second line of the field"
                }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                ApprovalMenuChip {
                    title: "Engineering"
                    isSet: true
                    help: "Team"
                    Symbol { name: "person.2"; size: 10.5; color: ApprovalKitLogic.textSecondary }
                }
                ApprovalMenuChip {
                    title: "No project"
                    help: "Project"
                    Symbol { name: "folder"; size: 10.5; color: ApprovalKitLogic.textSecondary }
                }
                ApprovalMenuChip {
                    title: "Disabled"
                    enabled: false
                    Symbol { name: "calendar"; size: 10.5; color: ApprovalKitLogic.textSecondary }
                }
                ApprovalActionChip {
                    title: "Attach file"
                    symbol: "paperclip"
                    emphasized: true
                }
                ApprovalActionChip {
                    title: "~/Projects/a-rather-long-repository-name-that-gets-cut/in-the-middle"
                    symbol: "folder"
                    opensChooser: true
                }
                ApprovalActionChip {
                    title: "Off"
                    symbol: "calendar"
                    enabled: false
                }
            }
            RowLayout {
                spacing: 12
                ApprovalLabel { caption: "Recipients" }
                ApprovalLabel { caption: "Needs a title"; tint: ApprovalKitLogic.dangerTint }
                ApprovalMark { kind: "asset"; name: "GitHubLogo"; size: 26; showsTile: true }
                ApprovalMark { kind: "asset"; name: "LinearLogo"; size: 26; showsTile: true }
                ApprovalMark { kind: "symbol"; name: "envelope"; size: 26; showsTile: true }
                ApprovalMark { kind: "asset"; name: "GmailLogo"; size: 13 }
                ApprovalIconButton { symbol: "xmark"; text: "Close" }
                ApprovalIconButton { symbol: "xmark"; text: "Close"; enabled: false }
            }
            CompactTaskProgress {
                Layout.fillWidth: true
                title: "Preparing GitHub changes…"
                canCancel: true
                hasCancel: true
                isAnimating: false
            }
            CompactTaskProgress {
                Layout.preferredWidth: 340
                title: "Adding Linear comment…"
                isAnimating: false
            }
        }
        ColumnLayout {
            Layout.preferredWidth: 460
            Layout.alignment: Qt.AlignTop
            spacing: 8

            ApprovalStatusView {
                Layout.fillWidth: true
                glyph: "success"
                title: "Email sent"
                detail: "Your reply to Ana went out from your Google account."
                link: "https://mail.google.com/mail/u/0/#sent/18c2f0e4b7"
                actions: [ { label: "Done", role: "primary", key: "confirm", action: function() {} } ]
            }
            ApprovalStatusView {
                Layout.fillWidth: true
                glyph: "failure"
                title: "The email did not send"
                detail: "Google refused the message: the recipient address is not valid. Nothing left this computer."
                footnote: "Your draft is kept in the action list."
                detailLineLimit: 2
                isDetailSelectable: true
                actions: [
                    { label: "Try again", role: "primary", key: "confirm", action: function() {} },
                    { label: "Edit draft", role: "secondary", key: "none", action: function() {} },
                    { label: "Discard", role: "quiet", key: "cancel", action: function() {} }
                ]
            }
            ApprovalStatusView {
                Layout.fillWidth: true
                glyph: "symbol"
                symbol: "folder"
                layout: "standing"
                title: "Choose the repository"
                detail: "Quorvel could not find a Git repository for this conversation."
                footnote: "Standing layout: the footnote is not indented."
            }
            ApprovalStatusView {
                Layout.fillWidth: true
                glyph: "working"
                title: "Sending…"
                detail: "Waiting for Google to confirm."
            }
        }
    }
}
