import QtQuick
import Quorvel

// Copies `copyText` and says "Copied" for a moment; the state lives in `model`.
AnswerChipButton {
    id: root

    required property CopyButtonModel model
    property string copyText

    readonly property bool copied: model.copied

    text: model.labelText
    symbolName: model.symbol
    symbolWeight: copied ? Font.DemiBold : Font.Normal
    tooltip: model.tooltip
    foreground: copied ? Qt.rgba(0.2, 0.78, 0.35, 0.85) : Qt.rgba(1, 1, 1, 0.44)
    fill: copied ? Qt.rgba(0.2, 0.78, 0.35, 0.12) : Qt.rgba(1, 1, 1, 0.06)
    onClicked: model.copy(copyText)

    Behavior on foreground {
        enabled: !AccessibilitySettings.reduceMotion
        ColorAnimation { duration: root.copied ? 300 : 200; easing.type: Easing.OutQuad }
    }
    Behavior on fill {
        enabled: !AccessibilitySettings.reduceMotion
        ColorAnimation { duration: root.copied ? 300 : 200; easing.type: Easing.OutQuad }
    }
}
