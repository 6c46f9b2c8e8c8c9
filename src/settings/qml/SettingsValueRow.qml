import QtQuick
import QtQuick.Layouts
import Quorvel

// A setting's title with its current value at the trailing end, as a key cap or as plain text.
RowLayout {
    id: root

    property string title
    property string value
    property bool keyCap: true

    Layout.fillWidth: true
    Layout.minimumHeight: 22
    Text {
        Layout.fillWidth: true
        text: root.title
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(13)
        color: Theme.textPrimary
    }
    Rectangle {
        implicitWidth: valueText.implicitWidth + (root.keyCap ? 14 : 0)
        implicitHeight: valueText.implicitHeight + (root.keyCap ? 6 : 0)
        radius: 6
        color: root.keyCap ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        Text {
            id: valueText
            objectName: "settingValue"
            anchors.centerIn: parent
            text: root.value
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12)
            color: Theme.textSecondary
        }
    }
}
