import QtQuick
import Quorvel

// A symbol drawn from the icon font by its symbol name ("circle.dashed"). A name without a glyph
// shows a visible placeholder: a crossed box, so the gap is seen, not hidden. The placeholder is
// made only for such a name, so a symbol is two items.
Item {
    id: root

    property string name
    property real size: 13
    property color color: Theme.textPrimary
    readonly property string glyph: Symbols.glyph(name)
    readonly property bool missing: glyph.length === 0 && name.length > 0
    property Item placeholder: null

    implicitWidth: size * 1.2
    implicitHeight: size * 1.2
    Accessible.ignored: true

    function updatePlaceholder() {
        if (missing && !placeholder) {
            const part = Qt.createComponent("SymbolPlaceholder.qml")
            placeholder = part.createObject(root, { symbol: root })
        } else if (!missing && placeholder) {
            placeholder.destroy()
            placeholder = null
        }
    }
    onMissingChanged: updatePlaceholder()
    Component.onCompleted: updatePlaceholder()

    Text {
        anchors.centerIn: parent
        visible: root.glyph.length > 0
        text: root.glyph
        font.family: Symbols.fontFamily
        font.pointSize: Theme.textSize(root.size * 1.2)
        color: root.color
    }
}
