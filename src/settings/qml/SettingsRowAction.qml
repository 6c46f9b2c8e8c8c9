import QtQuick
import QtQuick.Controls
import Quorvel

// A row's symbol button (edit, delete, open), brighter while it marks the record in the form.
GlassPressableButton {
    id: root

    property string symbol
    property string help
    property bool lit: false

    pressedScale: 0.97
    Accessible.name: help
    PanelToolTip.text: root.help
    PanelToolTip.visible: hovered && help.length > 0
    contentItem: Symbol {
        name: root.symbol
        size: 12
        color: root.lit ? Qt.rgba(1, 1, 1, 0.85) : Theme.textTertiary
    }
}
