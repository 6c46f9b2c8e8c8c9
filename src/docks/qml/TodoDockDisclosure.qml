import QtQuick
import Quorvel

// A row's chevron: points down while open; shown only while open or while `visible` (hovered).
Item {
    id: root

    property bool isOpen: false
    // Named apart from Item.visible: the row's hover state.
    property bool shown: false
    property bool reduceMotion: AccessibilitySettings.reduceMotion

    implicitWidth: 12
    implicitHeight: 18
    opacity: TodoDockKit.disclosureOpacity(isOpen, shown)
    Accessible.ignored: true

    Symbol {
        anchors.centerIn: parent
        name: "chevron.right"
        size: 9
        color: TodoDockKit.faint
        rotation: root.isOpen ? 90 : 0
        Behavior on rotation {
            enabled: !root.reduceMotion
            NumberAnimation { duration: TodoDockKit.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.hoverCurve }
        }
    }
}
