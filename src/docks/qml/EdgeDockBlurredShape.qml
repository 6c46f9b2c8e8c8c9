import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// A filled rounded rectangle (a capsule or a circle by default) blurred by a Gaussian whose
// standard deviation is `radius` points. The item's frame is the shape's frame; the blur spreads
// three deviations beyond it and takes no input. With a graphics API the blur is a shader over a
// layer (`cached` keeps the result for shapes that do not change); the software renderer cannot
// run shaders (a layer with an effect comes out empty there), so it gets the same blur painted
// once on a canvas, again only when the shape changes, or, without `paintsBlur`, the shape at a
// third of its opacity in place of the blur (for large soft shapes such as shadows).
Item {
    id: root

    property color color: "white"
    property real radius: 0
    property real cornerRadius: Math.min(width, height) / 2
    property bool cached: false
    property bool paintsBlur: true

    readonly property real spread: Math.ceil(root.radius * 3)
    readonly property bool shaderBlur: GraphicsInfo.api !== GraphicsInfo.Software
                                       && GraphicsInfo.api !== GraphicsInfo.Unknown

    enabled: false

    Loader {
        active: root.shaderBlur
        x: -root.spread
        y: -root.spread
        sourceComponent: Item {
            id: blurLayer
            width: root.width + 2 * root.spread
            height: root.height + 2 * root.spread
            layer.enabled: root.radius > 0
            // The shape is drawn into a layer no finer than the taps are apart (half a deviation),
            // smoothly sampled: the taps then read a ramp instead of a hard edge, so a wide blur
            // comes out as smooth as a narrow one instead of in steps.
            layer.smooth: true
            layer.textureSize: {
                const perPoint = Math.min(Screen.devicePixelRatio, 2 / Math.max(root.radius, 0.001));
                return Qt.size(Math.max(1, Math.ceil(blurLayer.width * perPoint)), Math.max(1, Math.ceil(blurLayer.height * perPoint)));
            }
            layer.effect: Effects.GaussianBlur {
                // One kernel for every shape: 13 taps reaching three deviations out on each side;
                // the radius (in device pixels) spreads the taps, so the deviation comes out as
                // `radius` points without building another shader.
                samples: 13
                deviation: 2
                radius: 3 * root.radius * Screen.devicePixelRatio
                cached: root.cached
            }
            Rectangle {
                x: root.spread
                y: root.spread
                width: root.width
                height: root.height
                radius: root.cornerRadius
                color: root.color
            }
        }
    }

    Rectangle {
        visible: !root.shaderBlur && !root.paintsBlur
        anchors.fill: parent
        radius: root.cornerRadius
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, root.color.a / 3)
    }

    Loader {
        active: !root.shaderBlur && root.paintsBlur
        x: -root.spread
        y: -root.spread
        sourceComponent: Canvas {
            id: canvas
            width: root.width + 2 * root.spread
            height: root.height + 2 * root.spread
            renderTarget: Canvas.Image
            renderStrategy: Canvas.Immediate

            // Only the shape's shadow lands on the canvas: the shape itself is drawn a canvas
            // width to the left and its shadow offset back into view. A canvas shadow's blur is
            // twice the Gaussian's deviation.
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                if (width <= 0 || height <= 0)
                    return;
                const away = width + 4 * root.spread + 10;
                ctx.shadowColor = root.color;
                ctx.shadowBlur = root.radius * 2;
                ctx.shadowOffsetX = away;
                ctx.fillStyle = "black";
                ctx.beginPath();
                ctx.roundedRect(root.spread - away, root.spread, root.width, root.height, root.cornerRadius, root.cornerRadius);
                ctx.fill();
            }
            Connections {
                target: root
                function onColorChanged() { canvas.requestPaint() }
                function onRadiusChanged() { canvas.requestPaint() }
                function onCornerRadiusChanged() { canvas.requestPaint() }
                function onWidthChanged() { canvas.requestPaint() }
                function onHeightChanged() { canvas.requestPaint() }
            }
        }
    }
}
