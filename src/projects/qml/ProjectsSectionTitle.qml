import QtQuick
import Quorvel

// A section title of the project detail: capitals, 11 pt semibold, a little letter spacing.
Text {
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(11)
    font.weight: Font.DemiBold
    font.letterSpacing: 0.4
    font.capitalization: Font.AllUppercase
    color: Qt.rgba(1, 1, 1, 0.36)
}
