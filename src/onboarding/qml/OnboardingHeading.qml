import QtQuick
import Quorvel

// The eyebrow, title and paragraph that open an onboarding step.
Column {
    property string eyebrow
    property string title
    property string bodyText
    width: parent ? parent.width : 480
    spacing: 9
    Text {
        text: parent.eyebrow
        font.pointSize: Theme.textSize(9); font.bold: true; font.letterSpacing: 1.1
        color: Qt.rgba(1, 1, 1, 0.36)
    }
    Text {
        text: parent.title
        width: parent.width
        wrapMode: Text.WordWrap
        font.pointSize: Theme.textSize(25); font.weight: Font.DemiBold; font.letterSpacing: -0.55
        color: Qt.rgba(1, 1, 1, 0.92)
    }
    Text {
        text: parent.bodyText
        width: parent.width
        wrapMode: Text.WordWrap
        lineHeight: 1.2
        font.pointSize: Theme.textSize(12.5)
        color: Qt.rgba(1, 1, 1, 0.55)
    }
}
