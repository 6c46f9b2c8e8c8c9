import QtQuick
import QtQuick.Controls
import Quorvel

// An icon button that names itself in the shared hover label above it: it reports hover and its
// frame in the label overlay's coordinates to the label model, and hides the label when clicked.
AbstractButton {
    id: root

    property string title
    property string symbol
    property real symbolSize: 13
    property real symbolOpacity: 0.28
    property bool busy: false
    // The label model (ComposerControlsState.toolLabels) and the item the overlay draws in.
    property QtObject labels
    property Item labelSpace

    readonly property real hoverScale: hovered && enabled && !AccessibilitySettings.reduceMotion ? 1.12 : 1

    function anchorFrame() {
        if (!labelSpace)
            return Qt.rect(0, 0, 0, 0)
        const p = mapToItem(labelSpace, 0, 0)
        return Qt.rect(p.x, p.y, width, height)
    }

    implicitWidth: 26
    implicitHeight: 26
    hoverEnabled: true
    // A click leaves the keyboard in the composer, so its keys (Escape closing Projects, typing)
    // still reach it; Tab still reaches the button.
    focusPolicy: Qt.TabFocus
    Accessible.name: title
    scale: pressed && !AccessibilitySettings.reduceMotion ? 0.96 : 1

    contentItem: Item {
        scale: root.hoverScale
        Behavior on scale { NumberAnimation { duration: 130; easing.type: Easing.OutQuad } }
        Symbol {
            anchors.centerIn: parent
            visible: !root.busy
            name: root.symbol
            size: root.symbolSize
            color: Qt.rgba(1, 1, 1, root.symbolOpacity)
        }
        SmallSpinner {
            anchors.centerIn: parent
            visible: root.busy
        }
    }
    background: Item {}

    onHoveredChanged: {
        if (!labels)
            return
        if (hovered)
            labels.present(title, anchorFrame())
        else
            labels.dismiss(title)
    }
    onPressed: if (labels) labels.hideNow()
    Component.onDestruction: if (labels) labels.dismiss(title)
}
