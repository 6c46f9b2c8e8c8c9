import QtQuick
import Quorvel

// The dock card's light rim (a 1-point gradient border), brighter at the top.
Rectangle {
    property string edge: "right"
    color: "transparent"
    radius: 22
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.09)
    enabled: false
}
