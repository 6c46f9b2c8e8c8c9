import QtQuick
import Quorvel

// The recessed well behind a dock field, with a coral rim while its value is rejected.
Item {
    id: root

    property bool invalid: false
    property real cornerRadius: 10

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.18) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.05) }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: root.invalid ? Qt.rgba(EdgeDockPalette.danger.r, EdgeDockPalette.danger.g, EdgeDockPalette.danger.b, 0.55)
                                   : Qt.rgba(1, 1, 1, 0.10)
        enabled: false
    }
}
