import QtQuick
import QtQuick.Templates as T
import Quorvel

// The glass single-line text field: 38 high, 12 of padding each side, on a faint rounded well.
// Focus does not change the look.
T.TextField {
    id: root
    implicitWidth: 200
    implicitHeight: 38
    leftPadding: 12
    rightPadding: 12
    verticalAlignment: TextInput.AlignVCenter
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(13)
    color: "white"
    selectionColor: Theme.tint
    selectedTextColor: "black"
    placeholderTextColor: Theme.textTertiary
    cursorDelegate: Rectangle {
        width: 1
        color: Theme.tint
        visible: root.cursorVisible
    }

    T.Label {
        x: root.leftPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height
        verticalAlignment: Text.AlignVCenter
        text: root.placeholderText
        font: root.font
        color: root.placeholderTextColor
        visible: !root.length && !root.preeditText
        elide: Text.ElideRight
    }
    background: Item {
        GlassShape {
            anchors.fill: parent
            radius: 9
            color: Theme.fieldFill
        }
        GlassShape {
            anchors.fill: parent
            radius: 9
            ringWidth: 1
            color: Theme.fieldStroke
        }
    }
}
