import QtQuick
import Quorvel

// The square mark of a source a turn read: its logo, the mail application's icon, or its symbol on
// a tile fading from the source's tint to the tint at 75 %.
Item {
    id: root

    property string source
    property real size: 15
    property string logoAsset
    property string symbol
    property color tint: "white"

    readonly property string logoSource: AnswerRows.logoSource(logoAsset)
    readonly property string mailIcon: source === "mail" && logoSource.length === 0 ? AnswerRows.mailIconSource() : ""
    /// "logo", "appIcon" or "symbol".
    readonly property string markKind: logoSource.length > 0 ? "logo" : (mailIcon.length > 0 ? "appIcon" : "symbol")

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        objectName: "markLogo"
        visible: root.markKind === "logo"
        anchors.fill: parent
        anchors.margins: root.size * 0.08
        source: visible ? root.logoSource : ""
        sourceSize: Qt.size(root.size * 2, root.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
    Image {
        objectName: "markAppIcon"
        visible: root.markKind === "appIcon"
        anchors.fill: parent
        source: visible ? root.mailIcon : ""
        fillMode: Image.PreserveAspectFit
        scale: 1.18
        smooth: true
        mipmap: true
    }
    Rectangle {
        objectName: "markTile"
        visible: root.markKind === "symbol"
        anchors.fill: parent
        radius: root.size * 0.26
        gradient: Gradient {
            GradientStop { position: 0; color: root.tint }
            GradientStop { position: 1; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.75) }
        }
        Symbol {
            anchors.centerIn: parent
            name: root.symbol
            size: root.size * 0.52
            color: "white"
        }
    }
}
