import QtQuick
import Quorvel

// A small upper-case caption: 9.5 pt bold with 0.8 pt of letter spacing, in `tint` when it is
// given, else white at 0.38.
Text {
    id: root

    property string caption
    // A colour, or null for the caption grey.
    property var tint: null

    text: ApprovalKitLogic.labelText(caption)
    color: ApprovalKitLogic.labelColor(tint)
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(9.5)
    font.weight: Font.Bold
    font.letterSpacing: 0.8
    elide: Text.ElideRight
}
