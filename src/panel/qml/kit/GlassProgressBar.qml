import QtQuick
import QtQuick.Controls.Basic

// A thin progress bar for the cards: a faint rounded track that fills with the tint. Drawn here
// rather than by the desktop's style, whose light groove would not sit on the dark glass.
ProgressBar {
    id: control

    property color tint: Theme.tint

    implicitWidth: 80
    implicitHeight: 6
    padding: 0
    background: Rectangle {
        implicitHeight: 6
        radius: height / 2
        color: Theme.controlFill
    }
    contentItem: Item {
        implicitHeight: 6
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: height / 2
            color: control.tint
        }
    }
}
