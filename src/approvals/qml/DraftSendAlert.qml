import QtQuick
import QtQuick.Window
import Quorvel

// A question asked before a draft is sent: a dark window with the failure glyph, the heading, the
// explanation and the buttons in order. The first button is the default (Return); Escape or
// closing the window gives no answer (-1).
Window {
    id: root

    property string heading
    property string message
    property var buttons: []
    property DraftSendAlertAnswer answer

    width: 440
    height: card.implicitHeight
    minimumWidth: 440
    maximumWidth: 440
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    modality: Qt.NonModal
    title: heading
    color: Qt.rgba(22 / 255, 23 / 255, 27 / 255, 1)
    onClosing: if (answer) answer.give(-1)

    ApprovalStatusView {
        id: card
        objectName: "alertCard"
        anchors.fill: parent
        glyph: "failure"
        title: root.heading
        detail: root.message
        actions: root.buttons.map(function(label, index) {
            return {
                label: label,
                role: index === 0 ? "primary" : "secondary",
                key: index === 0 ? "confirm" : "none",
                action: function() { if (root.answer) root.answer.give(index) }
            }
        })
    }
    Shortcut {
        sequence: "Escape"
        onActivated: if (root.answer) root.answer.give(-1)
    }
}
