import QtQuick
import Quorvel

// The docks' text button: destructive in the danger colour, prominent in the accent, selected in
// strong ink, otherwise rest ink that brightens under the pointer.
Item {
    id: root

    property string label
    property string symbol
    property url mark
    property bool prominent: false
    property bool destructive: false
    property bool selected: false
    property real size: 12
    readonly property bool hovering: hover.hovered
    readonly property color ink: destructive ? Qt.rgba(EdgeDockPalette.danger.r, EdgeDockPalette.danger.g, EdgeDockPalette.danger.b, hovering ? 1 : 0.88)
        : prominent ? Qt.rgba(accent.r, accent.g, accent.b, hovering ? 1 : 0.88)
        : selected ? EdgeDockPalette.strongText
        : hovering ? EdgeDockPalette.hoverInk : EdgeDockPalette.restInk
    readonly property color accent: { EdgeDockTheme.revision; return EdgeDockTheme.accent }
    signal clicked()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    // A button on the accessibility bus, named by its label.
    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: root.clicked()

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Symbol { visible: root.symbol.length > 0; name: root.symbol; size: root.size - 2; color: root.ink; anchors.verticalCenter: parent.verticalCenter }
        Image { visible: root.mark.toString().length > 0; source: root.mark; width: root.size - 1; height: root.size - 1; fillMode: Image.PreserveAspectFit; anchors.verticalCenter: parent.verticalCenter }
        Text { text: root.label; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(root.size); color: root.ink; anchors.verticalCenter: parent.verticalCenter }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: root.clicked() }
    ClickableCursor {}
}
