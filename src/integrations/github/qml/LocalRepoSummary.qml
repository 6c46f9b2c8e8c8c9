import QtQuick

// A checkout's summary line, made by its row only for a checkout that has one.
Text {
    objectName: "localSummary"
    elide: Text.ElideRight
    font.family: "Inter"
    font.pointSize: 8.25
    font.weight: Font.Medium
    color: "#61ffffff"
}
