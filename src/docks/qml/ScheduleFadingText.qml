import QtQuick
import Quorvel

// A one-line text that cross-fades from the old text to the new one when it changes, by default on
// the dock's day curve (texts that change with the shown day). Under reduce motion the new text
// shows at once.
Item {
    id: root

    property string text
    property real fontSize: 12
    property int fontWeight: Font.Normal
    property color color: "white"
    property int duration: 340
    property var curve: [0.16, 1, 0.3, 1, 1, 1]
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property bool fading: fade.running

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    property string shown
    Component.onCompleted: shown = text
    onTextChanged: {
        const before = shown;
        shown = text;
        fade.stop();
        if (reduceMotion || before.length === 0 || before === text)
            return;
        previous.text = before;
        fade.start();
    }

    Text {
        id: current
        text: root.shown
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(root.fontSize)
        font.weight: root.fontWeight
        color: root.color
    }
    Text {
        id: previous
        opacity: 0
        font: current.font
        color: root.color
    }
    ParallelAnimation {
        id: fade
        onStopped: { current.opacity = 1; previous.opacity = 0 }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.curve }
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: root.curve }
    }
}
