import QtQuick
import QtQuick.Layouts
import Quorvel

// The one-line strip that stands in for a review card while its flow works: the activity
// indicator with `title` and, when the work can be stopped (`canCancel`) and a cancel action is
// wired (`hasCancel`), a cancel button.
Item {
    id: root

    property string title
    property bool canCancel: false
    property bool isAnimating: true
    property bool hasCancel: false

    signal cancel()

    implicitWidth: 340
    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        AssistantActivityLabel {
            id: label
            objectName: "progressLabel"
            Layout.alignment: Qt.AlignVCenter
            Layout.maximumWidth: parent.width - (cancelButton.visible ? 40 : 0)
            activity: "usingTool"
            toolStatus: root.title
            size: 12
            isAnimating: root.isAnimating
            showsBackground: false
            HoverHandler { id: labelHover }
            GlassTooltip {
                shown: labelHover.hovered
                text: root.title
            }
        }
        Item { Layout.fillWidth: true }
        ApprovalIconButton {
            id: cancelButton
            objectName: "cancelButton"
            visible: root.canCancel && root.hasCancel
            symbol: "xmark"
            symbolSize: 10
            text: qsTr("Cancel task")
            onClicked: root.cancel()
            HoverHandler { id: cancelHover }
            GlassTooltip {
                shown: cancelHover.hovered
                text: qsTr("Cancel")
            }
        }
    }
}
