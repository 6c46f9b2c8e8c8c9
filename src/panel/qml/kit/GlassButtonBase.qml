import QtQuick
import QtQuick.Templates as T
import Quorvel

// What the glass button styles share: the hover flag, whether the last look change came from a
// press (0.14 s) or from hovering (0.32 s), animated scale and opacity, and the pointer.
T.AbstractButton {
    id: root

    // True while the pointer is over the button and it is not pressed.
    readonly property bool hoveredLook: hovered && !pressed
    property bool showsPointingHand: true
    property bool lastChangeWasPress: false
    // True: every look change takes the press timing (the plain style has no hover look).
    property bool pressTimingOnly: false
    readonly property alias cursor: cursorHandler

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onPressedChanged: lastChangeWasPress = true
    onHoveredChanged: lastChangeWasPress = false

    Behavior on scale {
        enabled: !AccessibilitySettings.reduceMotion
        GlassNumberAnimation { press: root.pressTimingOnly || root.lastChangeWasPress }
    }
    Behavior on opacity {
        enabled: !AccessibilitySettings.reduceMotion
        GlassNumberAnimation { press: root.pressTimingOnly || root.lastChangeWasPress }
    }

    ClickableCursor {
        id: cursorHandler
        active: root.showsPointingHand
    }
}
