import QtQuick
import Quorvel

// The surface of the kit's chips: the field fill at rest, a lighter fill while `hovering`, and
// always the field hairline.
Item {
    id: root

    property bool hovering: false
    property bool enabledLook: true
    readonly property color fillColor: ApprovalKitLogic.chipSurfaceFill(hovering, enabledLook)

    GlassShape {
        anchors.fill: parent
        radius: 7
        color: root.fillColor
        Behavior on color {
            ColorAnimation {
                duration: ApprovalKitLogic.chipHoverDuration
                easing.type: Easing.OutQuad
            }
        }
    }
    GlassShape {
        anchors.fill: parent
        radius: 7
        ringWidth: 0.5
        color: ApprovalKitLogic.fieldStroke
    }
}
