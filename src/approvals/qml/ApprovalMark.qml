import QtQuick
import Quorvel

// A service mark: a square of side `size` with an image of the application's assets ("asset")
// or a system symbol ("symbol") centred in it, on a rounded tile when `showsTile` is set.
Item {
    id: root

    // "asset" or "symbol".
    property string kind: "symbol"
    property string name
    property real size: 26
    property bool showsTile: false
    readonly property real contentSize: ApprovalKitLogic.markContentSize(kind, name, size)

    implicitWidth: size
    implicitHeight: size

    GlassShape {
        objectName: "markTile"
        anchors.fill: parent
        visible: root.showsTile
        radius: ApprovalKitLogic.markTileRadius(root.size)
        color: ApprovalKitLogic.tileFill
    }
    GlassShape {
        anchors.fill: parent
        visible: root.showsTile
        radius: ApprovalKitLogic.markTileRadius(root.size)
        ringWidth: 0.5
        color: ApprovalKitLogic.tileStroke
    }
    Image {
        objectName: "markImage"
        anchors.centerIn: parent
        visible: root.kind === "asset"
        width: root.contentSize
        height: root.contentSize
        // Read and drawn once per engine and size, however many cards show it.
        source: root.kind === "asset" && root.name.length > 0 ? "image://approvalmark/" + root.name : ""
        sourceSize: Qt.size(root.contentSize * 2, root.contentSize * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
    // The symbol, made only for a symbol mark.
    Loader {
        anchors.centerIn: parent
        active: root.kind === "symbol"
        sourceComponent: Symbol {
            objectName: "markSymbol"
            name: root.name
            size: root.contentSize
            color: Qt.rgba(1, 1, 1, 0.78)
        }
    }
}
