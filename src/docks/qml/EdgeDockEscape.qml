import QtQuick

// Escape while this dock's own panel has the keyboard runs `triggered`; elsewhere it passes on.
Shortcut {
    property string kind
    property bool isActive: true
    signal triggered()
    sequence: "Escape"
    context: Qt.WindowShortcut
    enabled: isActive
    onActivated: triggered()
}
