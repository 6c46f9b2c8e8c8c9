import QtQuick
import Quorvel

// The calendar-event deletion card over the panel's card, or its progress row while the event is
// being removed.
Rectangle {
    id: root

    required property QtObject viewModel

    radius: 26
    color: Qt.rgba(18 / 255, 20 / 255, 28 / 255, 0.96)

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
