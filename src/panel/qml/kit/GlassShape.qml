import QtQuick
import QtQuick.Shapes

// A rounded rectangle filled with a colour or a gradient; with `ringWidth` set it is only the
// inner stroke of that width (the ring between the edge and the edge inset by the width), so
// strokes can carry gradients too. Decorative: takes no pointer events.
Shape {
    id: root

    property real radius: 0
    // Inset of the whole shape from the item's edges.
    property real inset: 0
    // 0: a filled shape; above 0: an inner stroke of this width.
    property real ringWidth: 0
    property color color: "transparent"
    property ShapeGradient gradient: null
    // The scene graph's own path drawing (OpenGL and the other GPU back ends) fills triangles with
    // hard edges: a ring thinner than a pixel breaks up there. It is drawn one pixel wide instead,
    // faded by its width, which is what smoothing makes of it. The software renderer smooths and
    // keeps the exact width. (Until the shape is in a window the renderer is unknown: no change then,
    // so the software renderer never draws the outline twice.)
    readonly property bool thinRing: ringWidth > 0 && ringWidth < 1 && GraphicsInfo.api !== GraphicsInfo.Software
                                     && GraphicsInfo.api !== GraphicsInfo.Unknown

    antialiasing: true
    opacity: thinRing ? ringWidth : 1
    enabled: false
    Accessible.ignored: true

    // The outline last drawn and what it was drawn for: a resize tells the width and the height
    // apart, and the second telling finds the outline already made.
    property var drawn: ({ key: "", path: "" })
    function outline(w, h, r, i, ring) {
        const key = `${w} ${h} ${r} ${i} ${ring}`;
        if (drawn.key === key)
            return drawn.path;
        const outer = roundedPath(w, h, r, i);
        const path = ring <= 0 ? outer : outer + " " + roundedPath(w, h, r, i + ring);
        drawn.key = key;
        drawn.path = path;
        return path;
    }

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

    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillRule: ShapePath.OddEvenFill
        // The GPU back ends leave out a fill whose colour is transparent, gradient or not.
        fillColor: root.gradient ? "white" : root.color
        fillGradient: root.gradient
        PathSvg {
            path: root.outline(root.width, root.height, root.radius, root.inset, root.thinRing ? 1 : root.ringWidth)
        }
    }
}
