import QtQuick
import Quorvel

// A colour animation on the glass curve; see GlassNumberAnimation.
ColorAnimation {
    property bool press: false
    duration: press ? Theme.pressDuration : Theme.appearDuration
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Theme.glassCurve
}
