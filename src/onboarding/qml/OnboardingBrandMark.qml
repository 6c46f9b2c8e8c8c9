import QtQuick
import Quorvel

// The logo and the word mark of the first-run windows.
Row {
    spacing: 9
    Image {
        anchors.verticalCenter: parent.verticalCenter
        width: 17; height: 17
        sourceSize: Qt.size(34, 34)
        source: "account/qml/assets/QuorvelLogo.svg"
        opacity: 0.86
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "QUORVEL"
        font.pointSize: Theme.textSize(10.5); font.bold: true; font.letterSpacing: 1.7
        color: Qt.rgba(1, 1, 1, 0.72)
    }
}
