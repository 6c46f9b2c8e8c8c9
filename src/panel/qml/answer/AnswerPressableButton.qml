import QtQuick
import QtQuick.Templates as T
import Quorvel

// The shared pressed look of the panel's small buttons: the label shrinks to `pressedScale`
// about its centre (not with reduce motion) and dims while pressed, easing out over 0.12 s.
T.AbstractButton {
    id: root

    property real pressedScale: 0.96
    property string tooltip

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.description: tooltip
    scale: AnswerActions.pressedScale(pressed, AccessibilitySettings.reduceMotion, pressedScale)
    opacity: AnswerActions.pressedOpacity(pressed)

    Behavior on scale {
        enabled: !AccessibilitySettings.reduceMotion
        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
    }
    Behavior on opacity {
        enabled: !AccessibilitySettings.reduceMotion
        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
    }

    ClickableCursor {}
    // In a window of its own: drawn inside the panel, a button's tip near the card's edge was cut.
    PanelToolTip {
        shown: root.hovered && root.tooltip.length > 0
        text: root.tooltip
    }
}
