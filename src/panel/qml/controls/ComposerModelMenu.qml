import QtQuick
import QtQuick.Controls
import Quorvel

// The model pull-down: "Auto" or the chosen model's short name; its rows say why a model cannot
// be used, and the blocked ones carry the reason as their tooltip.
AbstractButton {
    id: root

    property QtObject controls
    readonly property var look: controls ? controls.modelMenu : ({ label: "Auto", enabled: false })

    objectName: "modelMenu"
    enabled: !!look.enabled
    hoverEnabled: true
    implicitWidth: content.implicitWidth + 8
    implicitHeight: 26
    Accessible.name: look.tooltip || ""
    ToolTip.visible: hovered && !menu.visible
    ToolTip.text: look.tooltip || ""
    ToolTip.delay: 600

    contentItem: Row {
        id: content
        spacing: 3
        anchors.centerIn: parent
        Symbol {
            visible: !!root.look.showsWand
            name: "wand.and.stars"
            size: 10
            color: Qt.rgba(1, 1, 1, 0.66)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: root.look.label || ""
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.66)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Item {}
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "modelMenuPopup"
        y: root.height
        MenuItem {
            text: qsTr("Auto")
            icon.name: ""
            checkable: true
            checked: !!root.look.autoChecked
            onTriggered: root.controls.pickAuto()
        }
        MenuSeparator {}
        Repeater {
            model: root.controls ? root.controls.modelRows : []
            delegate: MenuItem {
                required property var modelData
                text: modelData.label
                checkable: true
                checked: modelData.checked
                enabled: modelData.enabled
                hoverEnabled: true
                ToolTip.visible: hovered && modelData.tooltip.length > 0
                ToolTip.text: modelData.tooltip
                onTriggered: root.controls.pickModel(modelData.id)
            }
        }
    }
}
