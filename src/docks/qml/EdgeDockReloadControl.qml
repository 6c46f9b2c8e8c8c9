import QtQuick
import Quorvel

// Reload for a dock section: a spinner while loading, else a reload glyph with "Reload <service>".
Item {
    id: root

    property string service
    property bool isLoading: false
    signal reload()

    implicitWidth: 18
    implicitHeight: 18

    EdgeDockActivityIndicator { anchors.centerIn: parent; size: 11; visible: root.isLoading }
    EdgeDockGlyph {
        anchors.fill: parent
        visible: !root.isLoading
        symbol: "arrow.clockwise"
        size: 10
        target: 18
        help: "Reload " + root.service
        onClicked: root.reload()
    }
}
