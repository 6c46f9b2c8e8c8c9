import QtQuick
import Quorvel

// The calendar-event deletion card over the panel's card, or its progress row while the event is
// being removed.
PanelCardCover {
    id: root

    required property QtObject viewModel

    CalendarDeleteCard { id: deleteCard; flows: root.viewModel.reviewFlows }
    CalendarDeleteSheet {
        anchors.fill: parent
        visible: deleteCard.stage !== "deleting"
        card: deleteCard
    }
    CompactTaskProgress {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: deleteCard.stage === "deleting"
        title: "Removing calendar event…"
        isAnimating: visible
    }
}
