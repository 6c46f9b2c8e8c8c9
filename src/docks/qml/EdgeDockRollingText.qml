import QtQuick
import Quorvel

// A one-line text whose changes roll as a counter counting up does: the old text rises out of its
// place and fades while the new one comes up from below and fades in, with the dock curve.
// `byCharacter` rolls only the characters that changed, matched from the right so digits keep
// their place values when the number grows a digit (a new leading character rolls in from
// nothing); otherwise the whole text rolls. A text appearing from nothing shows at once, and
// under reduce motion every change is immediate.
Row {
    id: root

    property string text
    property color color: "white"
    property font font
    property bool byCharacter: false
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    /// True while anything rolls.
    readonly property bool rolling: rollingCells > 0
    /// The text shown before the last change, while it rolls away ("" otherwise).
    property string previousText

    // The shown text, its cells (a character each, or the whole text as one) and for each cell
    // what it replaced ("" for nothing, the cell's own text where it does not roll).
    property string shown
    property var cells: []
    property var replaced: []
    property int generation: 0
    property int rollingCells: 0
    property bool completed: false

    baselineOffset: probe.baselineOffset
    Accessible.role: Accessible.StaticText
    Accessible.name: shown

    function cellsOf(value) {
        return byCharacter ? value.split("") : [value];
    }
    function show(after, rolls) {
        const before = shown;
        const now = cellsOf(after);
        const was = [];
        if (byCharacter) {
            const shift = after.length - before.length;
            for (let i = 0; i < now.length; ++i)
                was.push(!rolls ? now[i] : (i - shift >= 0 ? before[i - shift] : ""));
        } else {
            was.push(rolls ? before : after);
        }
        previousText = rolls && !reduceMotion ? before : "";
        replaced = was;
        cells = now;
        shown = after;
        ++generation;
    }

    Component.onCompleted: { show(text, false); completed = true }
    onTextChanged: if (completed) show(text, shown.length > 0)
    onRollingChanged: if (!rolling) previousText = ""

    // Where the first cell's baseline lies, for anchoring to it.
    Text {
        id: probe
        visible: false
        text: root.cells.length > 0 ? root.cells[0] : ""
        font: root.font
        textFormat: Text.PlainText
    }

    Repeater {
        model: root.cells.length
        delegate: Item {
            id: cell
            required property int index
            readonly property string content: index < root.cells.length ? root.cells[index] : ""
            // Counted once while its step runs, also when it goes mid-roll.
            property bool counted: false

            width: current.implicitWidth
            height: current.implicitHeight

            function count(running) {
                if (running === counted)
                    return;
                counted = running;
                root.rollingCells += running ? 1 : -1;
            }
            function roll() {
                const was = root.replaced[index];
                if (root.reduceMotion) {
                    step.stop();
                    return;
                }
                if (was === undefined || was === content)
                    return;
                step.stop();
                previous.text = was;
                step.start();
            }
            Component.onCompleted: roll()
            Component.onDestruction: count(false)
            Connections {
                target: root
                function onGenerationChanged() { cell.roll() }
            }

            Text {
                id: current
                text: cell.content
                font: root.font
                color: root.color
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
            Text {
                id: previous
                opacity: 0
                font: root.font
                color: root.color
                textFormat: Text.PlainText
                Accessible.ignored: true
            }
            ParallelAnimation {
                id: step
                objectName: "edgeDockRollStep"
                readonly property real distance: Math.max(6, cell.height * 0.6)
                onRunningChanged: cell.count(running)
                onStopped: { current.y = 0; current.opacity = 1; previous.opacity = 0; previous.text = "" }
                NumberAnimation { target: current; property: "y"; from: step.distance; to: 0; duration: EdgeDockPalette.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: EdgeDockPalette.standardCurve }
                NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: EdgeDockPalette.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: EdgeDockPalette.standardCurve }
                NumberAnimation { target: previous; property: "y"; from: 0; to: -step.distance; duration: EdgeDockPalette.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: EdgeDockPalette.standardCurve }
                NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: EdgeDockPalette.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: EdgeDockPalette.standardCurve }
            }
        }
    }
}
