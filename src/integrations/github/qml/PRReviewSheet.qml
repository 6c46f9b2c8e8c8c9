import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Quorvel

// The approval card of the "/pr" flow: a header, then the status card, the review form or the
// repository picker of the flow's state. It draws what `cardModel` (a PullRequestSheet) says and calls
// its actions; it decides nothing itself.
Item {
    id: root

    // Set by the deck's loader.
    property var deck
    property var cardModel
    readonly property var card: cardModel ? cardModel.card : ({})
    readonly property string bodyKind: card.body || "status"
    readonly property var status: card.status || ({})

    implicitWidth: 460
    implicitHeight: column.implicitHeight

    function actionsOf(buttons) {
        const list = []
        for (let i = 0; buttons && i < buttons.length; ++i) {
            const entry = buttons[i]
            list.push({ label: entry.label, role: entry.role, key: entry.key,
                        action: function() {
                            if (entry.action === "chooseFolder")
                                folderDialog.open()
                            else
                                root.cardModel.perform(entry.action)
                        } })
        }
        return list
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        ApprovalCardHeader {
            objectName: "prHeader"
            Layout.fillWidth: true
            markKind: "asset"
            markName: "GitHubLogo"
            title: root.card.title || ""
            subtitle: root.card.subtitle || ""
            closeLabel: "Close GitHub approval"
            onClose: root.cardModel.dismiss()

            Text {
                objectName: "prHeaderSlug"
                visible: (root.card.trailing || "").length > 0
                text: root.card.trailing || ""
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.34)
                elide: Text.ElideMiddle
                maximumLineCount: 1
                Layout.maximumWidth: 150
            }
        }

        ApprovalStatusView {
            objectName: "prStatus"
            visible: root.bodyKind === "status"
            Layout.fillWidth: true
            Layout.fillHeight: true
            glyph: root.status.glyph || "working"
            symbol: root.status.symbol || ""
            layout: root.status.layout || "transient"
            title: root.status.title || ""
            detail: root.status.detail || ""
            footnote: root.status.footnote || ""
            link: root.status.link || ""
            detailLineLimit: root.status.lines || 0
            isDetailSelectable: root.status.selectable || false
            actions: root.bodyKind === "status" ? root.actionsOf(root.card.buttons) : []
        }

        Loader {
            objectName: "prFormLoader"
            active: root.bodyKind === "form"
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: PRReviewForm { sheet: root.cardModel }
        }

        Loader {
            objectName: "prPickerLoader"
            active: root.bodyKind === "picker"
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: PRRepoPickerView { sheet: root.cardModel }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.bodyKind === "status" && (root.card.buttons || []).length === 0
        onActivated: root.cardModel.dismiss()
    }

    FolderDialog {
        id: folderDialog
        title: "Choose the Git repository folder"
        acceptLabel: "Use Folder"
        onAccepted: root.cardModel.useFolder(selectedFolder)
    }
}
