import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Quorvel

// The approval kit's text button: a label in a rounded rectangle drawn by `role` ("primary",
// "secondary", "warning", "destructive", "quiet") and state, regular or `compact`, at least
// `minWidth` wide (0: no minimum). A disabled button (or one in a disabled view) has one dim look.
T.AbstractButton {
    id: root

    property string role: "primary"
    property bool compact: false
    property real minWidth: 0
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    // Starts false; on a disabled button hovering changes nothing.
    readonly property bool isHovering: hovered
    readonly property color labelColor: ApprovalButtonLogic.labelColor(role, enabled, isHovering)
    readonly property color fillColor: ApprovalButtonLogic.fillColor(role, enabled, isHovering)
    readonly property color borderColor: ApprovalButtonLogic.borderColor(role, enabled, isHovering)

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: ApprovalButtonLogic.horizontalPadding(compact)
    rightPadding: leftPadding
    implicitWidth: Math.max(minWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(ApprovalButtonLogic.minHeight(compact), implicitContentHeight + topPadding + bottomPadding)
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(ApprovalButtonLogic.fontSize(compact))
    font.weight: Font.DemiBold
    scale: ApprovalButtonLogic.scale(pressed, reduceMotion)
    opacity: ApprovalButtonLogic.opacity(pressed)

    Behavior on scale {
        enabled: !root.reduceMotion
        NumberAnimation {
            duration: ApprovalButtonLogic.pressDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: ApprovalButtonLogic.curve
        }
    }
    Behavior on opacity {
        enabled: !root.reduceMotion
        NumberAnimation {
            duration: ApprovalButtonLogic.pressDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: ApprovalButtonLogic.curve
        }
    }

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Behavior on color {
            enabled: !root.reduceMotion
            ColorAnimation {
                duration: ApprovalButtonLogic.hoverDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: ApprovalButtonLogic.curve
            }
        }
    }
    // The fill and the ring in one shape (two paths, the ring drawn over the fill): a shape item
    // each cost every button a second renderer, and list rows carry many buttons.
    background: Shape {
        id: backgroundShape
        antialiasing: true
        enabled: false
        Accessible.ignored: true

        // The same outline as GlassShape's.
        function roundedPath(w, h, r, i) {
            const x0 = i, y0 = i, x1 = w - i, y1 = h - i;
            if (x1 <= x0 || y1 <= y0)
                return "";
            const q = Math.max(0, Math.min(r - i, (x1 - x0) / 2, (y1 - y0) / 2));
            if (q <= 0)
                return `M ${x0} ${y0} L ${x1} ${y0} L ${x1} ${y1} L ${x0} ${y1} Z`;
            return `M ${x0 + q} ${y0} L ${x1 - q} ${y0} A ${q} ${q} 0 0 1 ${x1} ${y0 + q} `
                + `L ${x1} ${y1 - q} A ${q} ${q} 0 0 1 ${x1 - q} ${y1} L ${x0 + q} ${y1} `
                + `A ${q} ${q} 0 0 1 ${x0} ${y1 - q} L ${x0} ${y0 + q} A ${q} ${q} 0 0 1 ${x0 + q} ${y0} Z`;
        }
        readonly property string outline: roundedPath(width, height, 7, 0)

        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            fillColor: root.fillColor
            Behavior on fillColor {
                enabled: !root.reduceMotion
                ColorAnimation {
                    duration: ApprovalButtonLogic.hoverDuration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: ApprovalButtonLogic.curve
                }
            }
            PathSvg { path: backgroundShape.outline }
        }
        // The 0.5 ring inside the edge.
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            fillColor: root.borderColor
            PathSvg {
                path: {
                    const inner = backgroundShape.roundedPath(backgroundShape.width, backgroundShape.height, 7, 0.5);
                    return backgroundShape.outline + " " + inner;
                }
            }
        }
    }

    ClickableCursor {
        active: root.enabled
    }
}
