import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quorvel

// A chip that opens `menu` as a pop-up: an icon (the chip's children) and a title, brighter when
// `isSet` (a value is chosen); at 0.6 while disabled. Tooltip `help`.
T.AbstractButton {
    id: root

    property string title
    property bool isSet: false
    property string help
    property Menu menu: null
    default property alias iconContent: iconSlot.data
    readonly property bool hovering: hovered

    implicitWidth: contentRow.implicitWidth + 16
    implicitHeight: 26
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    opacity: ApprovalKitLogic.chipOpacity("menu", enabled)
    onClicked: if (menu) menu.popup(root, 0, root.height + 4)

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
                id: iconSlot
                width: Math.max(14, childrenRect.width)
                height: Math.max(14, childrenRect.height)
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "chipTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, ApprovalKitLogic.chipTitleMaxWidth("menu"))
                text: root.title
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                font.weight: Font.Medium
                color: ApprovalKitLogic.chipTitleColor(root.isSet)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    GlassTooltip {
        shown: root.hovered && root.help.length > 0
        text: root.help
    }

    ClickableCursor {
        active: root.enabled
    }
}
