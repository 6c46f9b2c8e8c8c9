import QtQuick
import Quorvel

// The answer area on the panel's glass: the conversation of `viewModel`, as high as it asks.
Item {
    id: root

    required property QtObject viewModel

    Rectangle {
        x: 20
        y: 20
        width: 720
        height: area.height
        radius: 22
        color: Qt.rgba(0.11, 0.12, 0.15, 0.96)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.12)

        AnswerArea {
            id: area
            width: parent.width
            height: implicitHeight
            viewModel: root.viewModel
        }
    }
}
