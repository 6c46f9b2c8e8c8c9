import QtQuick
import Quorvel

// A number animation on the glass curve: the press duration when `press` is set, else the appear
// (hover) duration. Put it in a Behavior whose `enabled` follows reduce motion.
NumberAnimation {
    property bool press: false
    duration: press ? Theme.pressDuration : Theme.appearDuration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Theme.glassCurve
}
