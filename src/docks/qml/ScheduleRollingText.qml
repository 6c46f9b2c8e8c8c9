import QtQuick
import Quorvel

// A one-line text whose changed characters roll as a counter counting up does: the old character
// rises out of its place and fades while the new one comes up from below and fades in. Characters
// are matched from the right, so digits keep their place values when the number grows a digit. A
// text appearing from nothing shows at once, and under reduce motion every change is immediate.
Row {
    id: root

    property string text
    property real fontSize: 10
    property int fontWeight: Font.Normal
    property color color: "white"
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    /// True while any character is rolling.
    readonly property bool rolling: rollingCells > 0
    property int rollingCells: 0

    // The shown text, and for each of its positions the character it replaced ("" for none).
    property string shown
    property var replaced: []
    property int generation: 0

    Accessible.role: Accessible.StaticText
    Accessible.name: shown

    Component.onCompleted: shown = text
    onTextChanged: {
        const before = shown;
        const after = text;
        const shift = after.length - before.length;
        const was = [];
        for (let i = 0; i < after.length; ++i) {
            const j = i - shift;
            if (before.length === 0)
                was.push(after[i]); // appearing: nothing rolls
            else
                was.push(j >= 0 ? before[j] : ""); // a new leading character rolls in from nothing
        }
        replaced = was;
        shown = after;
        ++generation;
    }

    Repeater {
        model: root.shown.length
        delegate: Item {
            id: cell
            required property int index
            readonly property string character: root.shown.charAt(index)

            width: current.implicitWidth
            height: current.implicitHeight

            function roll() {
                const was = root.replaced[index];
                if (was === undefined || was === character || root.reduceMotion)
                    return;
                previous.text = was;
                step.restart();
            }
            Component.onCompleted: roll()
            Connections {
                target: root
                function onGenerationChanged() { cell.roll() }
            }

            Text {
                id: current
                text: cell.character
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
                id: step
                objectName: "scheduleRollStep"
                onRunningChanged: root.rollingCells += running ? 1 : -1
                onStopped: { current.y = 0; current.opacity = 1; previous.opacity = 0 }
                NumberAnimation { target: current; property: "y"; from: cell.height * 0.6; to: 0; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                NumberAnimation { target: previous; property: "y"; from: 0; to: -cell.height * 0.6; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
            }
        }
    }
}
