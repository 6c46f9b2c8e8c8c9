import QtQuick
import QtQuick.Layouts
import Quorvel

// The e-mail review card: the header (not while sending or writing), then the form, the sending
// line or the failure view of the flow. It decides nothing itself; every choice goes to `cardModel`.
Item {
    id: root

    property var deck
    property EmailReviewCard cardModel
    readonly property string stage: cardModel ? cardModel.stage : "review"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ApprovalCardHeader {
            objectName: "emailHeader"
            visible: root.cardModel !== null && root.cardModel.showsHeader
            Layout.fillWidth: true
            markKind: "asset"
            markName: "GmailLogo"
            title: root.cardModel ? root.cardModel.title : ""
            subtitle: root.cardModel ? root.cardModel.subtitle : ""
            closeLabel: "Close email approval"
            onClose: root.cardModel.cancel()
        }
        Loader {
            id: content
            objectName: "emailContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.stage === "sending" ? sendingView
                           : root.stage === "failed" ? failedView : formView
        }
    }

    Component {
        id: formView
        EmailReviewForm {
            cardModel: root.cardModel
        }
    }
    Component {
        id: sendingView
        Item {
            CompactTaskProgress {
                objectName: "emailSending"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                title: root.cardModel ? root.cardModel.sendingTitle : ""
                isAnimating: true
                canCancel: false
                hasCancel: false
            }
        }
    }
    Component {
        id: failedView
        ApprovalStatusView {
            objectName: "emailFailure"
            glyph: "failure"
            layout: "standing"
            title: "The email didn't send"
            detail: root.cardModel ? root.cardModel.message : ""
            isDetailSelectable: true
            detailLineLimit: 5
            actions: [
                { label: "Try Again", role: "primary", key: "confirm", action: function() { root.cardModel.retry() } },
                { label: "Edit Draft", role: "secondary", key: "none", action: function() { root.cardModel.edit() } },
                // Escape is already the header's close control, which cancels the same way.
                { label: "Don't Send", role: "secondary", key: "none", action: function() { root.cardModel.cancel() } }
            ]
        }
    }
}
