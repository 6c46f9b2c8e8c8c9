import QtQuick
import Quorvel

// The tool buttons' hover label, drawn above everything in the item it fills: a dark capsule whose
// bottom edge sits 7 points above the hovered button.
Item {
    id: root

    // ComposerControlsState.toolLabels.
    property QtObject labels
    readonly property bool shown: labels ? labels.hasPresentation : false
    readonly property bool still: !labels || labels.instant || AccessibilitySettings.reduceMotion

    z: 1000
    enabled: false
    // Where the label is drawn in this item while it shows (else empty), and its corner radius.
    readonly property rect labelFrame: capsule.visible ? Qt.rect(capsule.x, capsule.y, capsule.width, capsule.height)
                                                       : Qt.rect(0, 0, 0, 0)
    readonly property real labelRadius: capsule.radius

    Rectangle {
        id: capsule
        objectName: "toolLabel"
        readonly property rect anchorRect: root.labels ? root.labels.anchor : Qt.rect(0, 0, 0, 0)
        x: anchorRect.x + anchorRect.width / 2 - width / 2
        y: anchorRect.y - 7 - height
        width: text.implicitWidth + 18
        height: 22
        radius: 11
        color: Qt.rgba(0, 0, 0, 0.82)
        visible: opacity > 0
        opacity: root.shown ? 1 : 0
        // In: from 0.96 with the fade; out: the fade alone (the scale drops back once it is gone).
        scale: root.shown || root.still || opacity > 0 ? 1 : 0.96
        transformOrigin: Item.Bottom
        Behavior on opacity { enabled: !root.still; NumberAnimation { duration: 130; easing.type: Easing.OutQuad } }
        Behavior on scale { enabled: !root.still; NumberAnimation { duration: 130; easing.type: Easing.OutQuad } }

        Text {
            id: text
            anchors.centerIn: parent
            text: root.labels ? root.labels.title : ""
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.88)
        }
    }
}
