import QtQuick
import Quorvel

// A text whose changes roll like a counter going up: the old text moves up and fades while the new
// one comes up from below, with the dock curve; at once under reduce motion.
Item {
    id: root

    property string text
    property color color: "white"
    property font font
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property bool rolling: roll.running
    // The text shown before the last change.
    readonly property alias previousText: previous.text
    property string lastText
    property bool completed: false

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    baselineOffset: current.baselineOffset
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    onTextChanged: {
        if (completed && !reduceMotion && lastText.length > 0 && lastText !== text) {
            previous.text = lastText
            roll.restart()
        } else {
            roll.stop()
            previous.text = ""
            currentShift.y = 0
            current.opacity = 1
        }
        lastText = text
    }
    Component.onCompleted: { lastText = text; completed = true }

    Text {
        id: previous
        opacity: 0
        font: root.font
        color: root.color
        textFormat: Text.PlainText
        Accessible.ignored: true
        transform: Translate { id: previousShift }
    }
    Text {
        id: current
        text: root.text
        font: root.font
        color: root.color
        textFormat: Text.PlainText
        Accessible.ignored: true
        transform: Translate { id: currentShift }
    }
    ParallelAnimation {
        id: roll
        readonly property real distance: Math.max(6, current.implicitHeight * 0.6)
        NumberAnimation { target: previousShift; property: "y"; from: 0; to: -roll.distance; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        NumberAnimation { target: currentShift; property: "y"; from: roll.distance; to: 0; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        onRunningChanged: if (!running) previous.text = ""
    }
}
