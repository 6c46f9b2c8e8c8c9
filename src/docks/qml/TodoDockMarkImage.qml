import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Quorvel

// An asset mark (the Linear or GitHub logo) drawn as a template image in `ink`.
Item {
    id: root

    property string mark
    property color ink: "white"

    Accessible.ignored: true
    Image {
        id: image
        anchors.fill: parent
        visible: false
        source: root.mark.length > 0 ? "approvals/qml/assets/" + root.mark + ".svg" : ""
        sourceSize: Qt.size(root.width * 2, root.height * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Effects.ColorOverlay { anchors.fill: parent; source: image; color: root.ink }
}
