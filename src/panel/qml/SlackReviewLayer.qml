import QtQuick
import Quorvel

// The Slack post review over the panel's card, or its progress row while the message is being posted.
PanelCardCover {
    id: root

    required property QtObject viewModel

    SlackReviewCard { id: slackCard; viewModel: root.viewModel }
    SlackMessageReviewSheet {
        anchors.fill: parent
        visible: slackCard.stage !== "posting"
        focus: visible
        card: slackCard
    }
    CompactTaskProgress {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: slackCard.stage === "posting"
        title: slackCard.progressTitle
        isAnimating: visible
    }
}
