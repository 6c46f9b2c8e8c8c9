import QtQuick

// A placeholder line of text in the demo stage: a capsule 5 high.
Rectangle {
    property real lineOpacity: 0.1
    implicitHeight: 5
    height: 5
    radius: 2.5
    color: Qt.rgba(1, 1, 1, lineOpacity)
}
