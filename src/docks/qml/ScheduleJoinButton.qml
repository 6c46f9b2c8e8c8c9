import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The video-call glyph after an event's row: in the accent from ten minutes before the start to
// the end, dimmed once the event is over.
Item {
    id: root

    required property var row
    property color accent
    readonly property bool live: row.joinState === "live"
    signal clicked()

    implicitWidth: 26
    implicitHeight: 20
    Accessible.role: Accessible.Button
    Accessible.name: row.joinName || ""

    Symbol {
        anchors.centerIn: parent
        name: "video.fill"
        size: root.live ? 11 : 10
        color: root.live ? root.accent
             : root.row.joinState === "ended" ? Qt.rgba(1, 1, 1, 0.28 * 0.5)
             : root.row.joinState === "attended" ? Qt.rgba(1, 1, 1, 0.72)
             : Qt.rgba(1, 1, 1, 0.28)
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.clicked() }
    PanelToolTip.visible: hover.hovered
    PanelToolTip.text: root.row.joinHelp || ""
}
