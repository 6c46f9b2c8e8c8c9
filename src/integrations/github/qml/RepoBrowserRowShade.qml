import QtQuick

// The fill behind the expanded GitHub row, its line and its detail; `row` is the row
// (RepoBrowserRow).
Rectangle {
    property Item row
    z: -1
    width: row.width
    height: row.implicitHeight - (row.entry.last ? 0 : 1)
    color: "#08ffffff"
}
