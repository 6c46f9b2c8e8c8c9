import QtQuick
import QtQuick.Layouts
import Quorvel

// A key or token field's label with its check badge: "Verifying…" while the check runs, then
// "Valid" or "Rejected". `status` is "idle", "validating", "valid" or "invalid".
RowLayout {
    id: root

    property string title
    property string status: "idle"
    property real titleSize: 12

    Layout.fillWidth: true
    Text {
        text: root.title
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(root.titleSize)
        font.weight: Font.Medium
        color: Theme.textSecondary
    }
    Item { Layout.fillWidth: true }
    AssistantActivityLabel {
        visible: root.status === "validating"
        activity: "usingTool"
        toolStatus: qsTr("Verifying…")
        size: 11
    }
    Text {
        objectName: "keyBadge"
        visible: root.status === "valid" || root.status === "invalid"
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        text: root.status === "valid" ? qsTr("Valid") : qsTr("Rejected")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        font.weight: Font.Medium
        color: root.status === "valid" ? Qt.rgba(0.2, 0.8, 0.4, 0.85) : Qt.rgba(1, 0.27, 0.23, 0.9)
    }
}
