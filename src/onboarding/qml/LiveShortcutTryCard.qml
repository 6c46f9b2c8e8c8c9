import QtQuick
import Quorvel

// "Press Ctrl Space now": waits for the panel to open, then turns green.
Rectangle {
    id: root
    property QtObject model
    readonly property bool opened: model ? model.opened : false
    readonly property color green: "#30d158"
    width: parent ? parent.width : 480
    height: content.implicitHeight + 28
    radius: 10
    color: Qt.rgba(1, 1, 1, opened ? 0.05 : 0.035)
    border.width: 0.5
    border.color: opened ? Qt.rgba(green.r, green.g, green.b, 0.28) : Qt.rgba(1, 1, 1, 0.09)
    Behavior on color { enabled: !AccessibilitySettings.reduceMotion; ColorAnimation { duration: 250; easing.type: Easing.OutCubic } }
    Row {
        id: content
        x: 14; y: 14
        width: parent.width - 28
        spacing: 13
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 34; height: 34; radius: 17
            color: root.opened ? Qt.rgba(root.green.r, root.green.g, root.green.b, 0.16) : Qt.rgba(1, 1, 1, 0.06)
            Symbol {
                anchors.centerIn: parent
                name: root.opened ? "checkmark" : "keyboard"; size: 13
                color: root.opened ? Qt.rgba(root.green.r, root.green.g, root.green.b, 0.9) : Qt.rgba(1, 1, 1, 0.6)
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 34 - 13 - 28
            spacing: 5
            Text {
                text: root.opened ? "Nice \u2014 that\u2019s all it takes." : "Try it now"
                font.pointSize: Theme.textSize(12); font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.86)
            }
            Row {
                visible: !root.opened
                spacing: 6
                Text { anchors.verticalCenter: parent.verticalCenter; text: "Press"; font.pointSize: Theme.textSize(10.5); color: Qt.rgba(1, 1, 1, 0.36) }
                Repeater {
                    model: root.model ? root.model.keycaps : []
                    OnboardingKeycap { required property string modelData; text: modelData }
                }
                Text { anchors.verticalCenter: parent.verticalCenter; text: "now"; font.pointSize: Theme.textSize(10.5); color: Qt.rgba(1, 1, 1, 0.36) }
            }
            Text {
                visible: root.opened
                width: parent.width
                wrapMode: Text.WordWrap
                objectName: "liveTryOpenedText"
                text: root.model ? root.model.openedText : ""
                font.pointSize: Theme.textSize(10.5)
                color: Qt.rgba(1, 1, 1, 0.36)
            }
        }
        Rectangle {
            visible: !root.opened
            anchors.verticalCenter: parent.verticalCenter
            width: 7; height: 7; radius: 3.5
            color: Qt.rgba(1, 1, 1, 0.5)
            SequentialAnimation on opacity {
                running: !root.opened && !AccessibilitySettings.reduceMotion && root.visible
                loops: Animation.Infinite
                NumberAnimation { from: 1; to: 0.25; duration: 900; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 0.25; to: 1; duration: 900; easing.type: Easing.InOutQuad }
            }
        }
    }
}
