import QtQuick
import QtQuick.Layouts
import Quorvel

// The search bar's content while the first answer of a fresh conversation is prepared: what the
// assistant is doing and a stop button.
Item {
    id: root

    // The activity as a case name ("thinking", "searchingWeb", "creatingImage", "usingTool").
    property string activity: "thinking"
    property string toolStatus
    property bool isAnimating: true

    signal cancelRequested

    readonly property bool showsLabel: activity === "usingTool" || activity === "searchingWeb"

    implicitHeight: row.implicitHeight + 12

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 10

        AssistantActivityLabel {
            objectName: "generatingActivity"
            visible: root.showsLabel
            Layout.alignment: Qt.AlignVCenter
            Layout.maximumWidth: row.width - 22 - 18
            activity: root.activity
            toolStatus: root.toolStatus
            size: 14
            isAnimating: root.isAnimating
            showsBackground: true
        }

        Row {
            visible: !root.showsLabel
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
            ActivityParticleOrbit {
                visible: root.activity === "thinking"
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                isAnimating: root.isAnimating
            }
            ShimmerText {
                objectName: "generatingText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.activity === "creatingImage" ? qsTr("Creating image") : qsTr("Generating")
                size: 14
                weight: Font.Medium
                isAnimating: root.isAnimating
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        PlainClickableButton {
            id: stop
            objectName: "stopGeneratingButton"
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignVCenter
            scale: pressed && !AccessibilitySettings.reduceMotion ? 0.96 : 1
            opacity: 1
            Accessible.name: qsTr("Stop generating")
            contentItem: Symbol {
                name: "stop.circle.fill"
                size: 16
                color: Qt.rgba(1, 1, 1, 0.36)
            }
            onClicked: root.cancelRequested()
            GlassTooltip {
                shown: stop.hovered
                text: qsTr("Stop generating")
            }
        }
    }
}
