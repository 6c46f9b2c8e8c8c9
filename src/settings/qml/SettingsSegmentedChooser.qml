import QtQuick
import QtQuick.Layouts
import Quorvel

// A segmented chooser: one segment per choice ({raw, label}); the selection slides over in 0.15 s.
Item {
    id: root

    property var choices: []
    property string current
    signal chosen(string raw)

    readonly property int currentIndex: {
        for (let i = 0; i < choices.length; ++i) {
            if (choices[i].raw === current)
                return i;
        }
        return -1;
    }
    readonly property real segmentWidth: choices.length > 0 ? width / choices.length : 0

    implicitHeight: 30
    implicitWidth: 320

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.09)
    }
    Rectangle {
        visible: root.currentIndex >= 0
        x: root.currentIndex * root.segmentWidth + 2
        y: 2
        width: root.segmentWidth - 4
        height: root.height - 4
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.12)
        Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    Row {
        anchors.fill: parent
        Repeater {
            model: root.choices
            delegate: PlainClickableButton {
                required property var modelData
                objectName: "segment-" + modelData.raw
                width: root.segmentWidth
                height: root.height
                Accessible.name: modelData.label
                contentItem: Text {
                    text: modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12)
                    font.weight: modelData.raw === root.current ? Font.DemiBold : Font.Medium
                    color: modelData.raw === root.current ? Theme.textPrimary : Theme.textSecondary
                    elide: Text.ElideRight
                }
                background: Item {}
                onClicked: root.chosen(modelData.raw)
            }
        }
    }
}
