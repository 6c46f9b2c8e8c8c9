import QtQuick
import Quorvel

// An answer arriving: a half-written list and an unfinished code block, while a tool runs.
Item {
    id: root

    QtObject {
        id: standIn
        property string query
        property bool isStreaming: true
        property bool hasStreamingText: true
        property string activeToolStatus: "Reading Calendar"
        property bool isSearchingWeb: false
        property bool isGeneratingImage: false
        property QtObject streamingBuffer: QtObject {
            property string text: "## Moving the meeting\n\nThree slots work for **everyone** this week:\n\n"
                + "1. Tuesday 10:00\n2. Wednesday 14:30\n3. Thursday at\n\n```email\nHi team,\n\nCould we move"
        }
        function send() {}
    }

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
            viewModel: standIn
        }
    }
}
