import QtQuick
import Quorvel

// One attached document under the composer: a capsule with the kind's icon, the name (at most
// 150 wide, cut in the middle) and the optional badge with its tooltip, then the ✕ button outside
// the capsule that takes the document off the message.
Row {
    id: root

    // One entry of SpotlightViewState.attachmentChips: { id, symbol, name, badge, badgeTooltip }.
    required property var chip

    signal removeClicked(string id)

    spacing: 0

    Rectangle {
        id: capsule
        objectName: "documentChipCapsule"
        anchors.verticalCenter: parent.verticalCenter
        width: label.implicitWidth + 16
        height: label.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.12)

        Row {
            id: label
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5

            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: root.chip.symbol
                size: 10
                color: Qt.rgba(1, 1, 1, 0.5)
            }

            Text {
                id: nameText
                objectName: "documentChipName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 150)
                text: root.chip.name
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.72)
            }

            Rectangle {
                id: badge
                objectName: "documentChipBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.chip.badge.length > 0
                width: badgeText.implicitWidth + 8
                height: badgeText.implicitHeight + 2
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.1)

                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: root.chip.badge
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(9)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.5)
                }

                HoverHandler {
                    id: badgeHover
                }

                GlassTooltip {
                    shown: badgeHover.hovered && root.chip.badgeTooltip.length > 0
                    text: root.chip.badgeTooltip
                }
            }
        }
    }

    AnswerPressableButton {
        objectName: "documentChipRemoveButton"
        anchors.verticalCenter: parent.verticalCenter
        padding: 5
        pressedScale: 0.88
        Accessible.name: qsTr("Remove %1").arg(root.chip.name)
        contentItem: Symbol {
            name: "xmark"
            size: 9
            color: Qt.rgba(1, 1, 1, 0.36)
        }
        onClicked: root.removeClicked(root.chip.id)
    }
}
