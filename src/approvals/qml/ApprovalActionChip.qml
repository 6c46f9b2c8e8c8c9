import QtQuick
import Quorvel

// A one-click option in chip form: a symbol and a title (brighter when `emphasized`), with a
// chooser chevron when `opensChooser`; at 0.5 while disabled. Tooltip `help`.
PlainClickableButton {
    id: root

    property string title
    property string symbol
    property string help
    property bool emphasized: false
    property bool opensChooser: false
    readonly property bool hovering: hovered

    implicitWidth: contentRow.implicitWidth + 16
    implicitHeight: 26
    padding: 0
    opacity: (pressed ? 0.72 : 1) * ApprovalKitLogic.chipOpacity("action", enabled)

    background: ApprovalChipSurface {
        hovering: root.hovering
        enabledLook: root.enabled
    }
    contentItem: Item {
        implicitWidth: contentRow.implicitWidth
        Row {
            id: contentRow
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Item {
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                Symbol {
                    anchors.centerIn: parent
                    name: root.symbol
                    size: 10.5
                    color: ApprovalKitLogic.textSecondary
                }
            }
            Text {
                objectName: "chipTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, ApprovalKitLogic.chipTitleMaxWidth("action"))
                text: root.title
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                font.weight: Font.Medium
                color: ApprovalKitLogic.chipTitleColor(root.emphasized)
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Symbol {
                objectName: "chooserChevron"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.opensChooser
                name: "chevron.up.chevron.down"
                size: 7.5
                color: ApprovalKitLogic.textTertiary
            }
        }
    }
    GlassTooltip {
        shown: root.hovered && root.help.length > 0
        text: root.help
    }
}
