import QtQuick

// A detail on a checkout's folder line (its stack, its uncommitted count), made by its row only
// for a checkout that has it; the row names it.
Text {
    font.family: "Inter"
    font.pointSize: 7.5
    font.weight: Font.Medium
    color: "#4dffffff"
}
