import QtQuick

// The crossed box a Symbol shows for a name without a glyph.
Rectangle {
    property Item symbol
    anchors.centerIn: parent
    width: symbol ? symbol.size : 0
    height: width
    color: "transparent"
    border.color: "#ff2fd0"
    border.width: 1
    Rectangle {
        anchors.centerIn: parent
        width: parent.width * 1.3
        height: 1
        rotation: 45
        color: "#ff2fd0"
    }
}
