import QtQuick
import Quorvel

// The plain input inside an AuthField: font 13, primary white, caret and selection white at 72 %.
TextInput {
    id: root
    property string placeholderText
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    width: parent ? parent.width : implicitWidth
    clip: true
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(13)
    color: Theme.textPrimary
    selectionColor: Qt.rgba(1, 1, 1, 0.72)
    selectedTextColor: "black"
    selectByMouse: true
    Accessible.name: placeholderText

    Text {
        anchors.fill: parent
        verticalAlignment: Text.AlignVCenter
        visible: root.length === 0 && root.preeditText.length === 0
        text: root.placeholderText
        font: root.font
        color: Theme.textTertiary
        elide: Text.ElideRight
    }
}
