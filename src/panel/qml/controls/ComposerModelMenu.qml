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
    // A click leaves the keyboard with the composer: when the menu closes and the panel has the
    // keyboard again, the next key is the composer's at once, not this button's.
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: content.implicitWidth + 8
    implicitHeight: 26
    Accessible.name: look.tooltip || ""
    PanelToolTip {
        target: root
        shown: root.hovered && !menu.visible
        text: look.tooltip || ""
    }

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
    onClicked: {
        // In a window of its own, so every row shows whatever the panel's size.
        const rows = [{ id: "__auto__", label: qsTr("Auto"), checked: !!root.look.autoChecked, enabled: true,
                        tooltip: "" }, { separator: true }]
        const models = root.controls ? root.controls.modelRows : []
        for (let i = 0; i < models.length; ++i)
            rows.push({ id: models[i].id, label: models[i].label, checked: models[i].checked,
                        enabled: models[i].enabled, tooltip: models[i].tooltip })
        menu.rows = rows
        menu.open(root)
    }

    PopupMenu {
        id: menu
        objectName: "modelMenuPopup"
        onTriggered: id => id === "__auto__" ? root.controls.pickAuto() : root.controls.pickModel(id)
        onClosed: if (root.controls) root.controls.focusComposer()
    }
}
