import QtQuick
import Quorvel

// The separator dot between the parts of a meta line.
Text {
    text: "·"
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(11.5)
    font.weight: Font.Bold
    color: TodoDockKit.faint
}
