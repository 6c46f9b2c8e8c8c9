import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// A switch row of the preference cards: title, help text and the switch, dimmed while off-limits.
GlassRow {
    id: root

    property bool checked: false
    property bool available: true
    signal toggled(bool on)

    Layout.fillWidth: true
    Layout.minimumHeight: 38
    enabled: available
    opacity: available ? 1 : 0.45
    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    GlassSwitch {
        checked: root.checked
        Accessible.name: root.title
        onToggled: root.toggled(checked)
    }
}
