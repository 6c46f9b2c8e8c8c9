import QtQuick
import Quorvel

// The background of a kit text field: a rounded rectangle with a hairline inside its edge,
// reddened while `isInvalid`.
Item {
    id: root

    property bool isInvalid: false

    GlassShape {
        anchors.fill: parent
        radius: 7
        color: ApprovalKitLogic.fieldSurfaceFill(root.isInvalid)
    }
    GlassShape {
        anchors.fill: parent
        radius: 7
        ringWidth: 0.5
        color: ApprovalKitLogic.fieldSurfaceBorder(root.isInvalid)
    }
}
