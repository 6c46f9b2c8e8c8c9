import QtQuick
import Quorvel

// What the assistant is doing: the dot sphere (except while creating an image) and a shimmering
// one-line text; web searches and tools become a chip when `showsBackground` is set.
// `activity` is a case name ("thinking", "searchingWeb", "creatingImage", "usingTool").
Item {
    id: root

    property string activity: "thinking"
    property string toolStatus
    property real size: 12
    property bool isAnimating: true
    property bool showsBackground: false
    readonly property bool chip: ActivityEffects.drawsChip(activity, showsBackground)
    readonly property string visibleText: ActivityEffects.visibleText(activity, toolStatus)

    readonly property real padding: chip ? 10 : 0
    readonly property real orbitSpace: ActivityEffects.showsOrbit(activity) ? 16 + 8 : 0

    implicitWidth: orbitSpace + shimmer.implicitWidth + 2 * padding
    implicitHeight: Math.max(16, shimmer.implicitHeight) + (chip ? 12 : 0)
    Accessible.role: Accessible.Indicator
    Accessible.name: ActivityEffects.spokenLabel(activity, toolStatus)
    Accessible.description: qsTr("In progress")

    Rectangle {
        anchors.fill: parent
        visible: root.chip
        radius: height / 2
        antialiasing: true
        color: Qt.rgba(1, 1, 1, 0.025)
    }
    Row {
        id: row
        x: root.chip ? 10 : 0
        y: root.chip ? 6 : 0
        spacing: 8
        ActivityParticleOrbit {
            visible: ActivityEffects.showsOrbit(root.activity)
            anchors.verticalCenter: parent.verticalCenter
            size: 16
            isAnimating: root.isAnimating
        }
        ShimmerText {
            id: shimmer
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, root.width - root.orbitSpace - 2 * root.padding))
            text: root.visibleText
            size: root.size
            weight: ActivityEffects.usesMediumWeight(root.activity) ? Font.Medium : Font.Normal
            isAnimating: root.isAnimating
            Behavior on text {
                enabled: root.isAnimating && !AccessibilitySettings.reduceMotion
                SequentialAnimation {
                    NumberAnimation { target: shimmer; property: "opacity"; to: 0; duration: 80; easing.type: Easing.OutQuad }
                    PropertyAction {}
                    NumberAnimation { target: shimmer; property: "opacity"; to: 1; duration: 80; easing.type: Easing.OutQuad }
                }
            }
        }
    }
}
