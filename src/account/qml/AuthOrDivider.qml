import QtQuick
import QtQuick.Layouts
import Quorvel

// Two hairlines with "or" between them.
RowLayout {
    spacing: 12
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.09) }
    Text {
        text: qsTr("or")
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10)
        font.weight: Font.Medium
        color: Theme.textTertiary
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.09) }
}
