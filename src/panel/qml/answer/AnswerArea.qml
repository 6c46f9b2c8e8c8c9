import QtQuick

// The answers of the panel's conversation; viewModel is the panel's SpotlightViewModel.
Item {
    id: root

    property QtObject viewModel

    implicitHeight: answerText.implicitHeight

    Text {
        id: answerText
        objectName: "streamingText"
        width: parent.width
        wrapMode: Text.Wrap
        color: "white"
        text: root.viewModel && root.viewModel.streamingBuffer ? root.viewModel.streamingBuffer.text : ""
    }
}
