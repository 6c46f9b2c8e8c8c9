import QtQuick
import QtQuick.Layouts
import Quorvel

// The two-way mode picker: "Sign in" and "Create account" at the leading edge over a hairline.
// Picking the current tab does nothing; the other one calls `choose(value)`.
Item {
    id: root

    property bool isCreatingAccount: false
    signal choose(bool creatingAccount)

    implicitHeight: tabs.implicitHeight
    implicitWidth: tabs.implicitWidth

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.rgba(1, 1, 1, 0.07)
    }
    Row {
        id: tabs
        spacing: 22
        Repeater {
            model: [{ title: qsTr("Sign in"), value: false }, { title: qsTr("Create account"), value: true }]
            delegate: PlainClickableButton {
                id: tab
                required property var modelData
                readonly property bool selected: root.isCreatingAccount === modelData.value
                bottomPadding: 10
                Accessible.name: modelData.title
                contentItem: Text {
                    text: tab.modelData.title
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12)
                    font.weight: Font.DemiBold
                    color: tab.selected ? Theme.textPrimary : Theme.textTertiary
                    Behavior on color {
                        enabled: !AccessibilitySettings.reduceMotion
                        ColorAnimation { duration: 180; easing.type: Easing.OutQuad }
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: tab.selected ? Qt.rgba(1, 1, 1, 0.78) : "transparent"
                    Behavior on color {
                        enabled: !AccessibilitySettings.reduceMotion
                        ColorAnimation { duration: 180; easing.type: Easing.OutQuad }
                    }
                }
                onClicked: if (!selected) root.choose(modelData.value)
            }
        }
    }
}
