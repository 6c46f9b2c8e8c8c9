pragma Singleton
import QtQuick

// The shared look of every screen: glass palette, text whites, type, fonts and motion.
// Every value is a constant; none depends on the system appearance or a preference.
QtObject {
    // Palette: white at graded opacities.
    readonly property color textPrimary: Qt.rgba(1, 1, 1, 0.92)
    readonly property color textSecondary: Qt.rgba(1, 1, 1, 0.55)
    readonly property color textTertiary: Qt.rgba(1, 1, 1, 0.36)
    readonly property color fillFaint: Qt.rgba(1, 1, 1, 0.045)
    readonly property color strokeFaint: Qt.rgba(1, 1, 1, 0.085)
    readonly property color fieldFill: Qt.rgba(1, 1, 1, 0.06)
    readonly property color fieldStroke: Qt.rgba(1, 1, 1, 0.10)
    readonly property color hairline: Qt.rgba(1, 1, 1, 0.07)
    readonly property color controlFill: Qt.rgba(1, 1, 1, 0.10)
    readonly property color controlFillHover: Qt.rgba(1, 1, 1, 0.18)
    readonly property color tint: Qt.rgba(1, 1, 1, 0.85)
    readonly property color rim: Qt.rgba(1, 1, 1, 0.14)
    readonly property color rimHighlight: Qt.rgba(1, 1, 1, 0.20)
    // The amber of warnings under the bar (sRGB 1, 0.8, 0.35).
    readonly property color warningAmber: Qt.rgba(1, 0.8, 0.35, 1)

    // Gradients, as their end colours; start and end points are in unit coordinates of the shape
    // (0, 0 top-left; 1, 1 bottom-right).
    readonly property color surfaceTintStart: Qt.rgba(38 / 255, 40 / 255, 52 / 255, 0.34)
    readonly property color surfaceTintEnd: Qt.rgba(14 / 255, 16 / 255, 24 / 255, 0.26)
    readonly property point surfaceTintFrom: Qt.point(0.12, 0)
    readonly property point surfaceTintTo: Qt.point(0.88, 1)
    // Sheen: white 0.10 at the top, clear from half the height down.
    readonly property color surfaceSheenStart: Qt.rgba(1, 1, 1, 0.10)
    readonly property color surfaceSheenEnd: Qt.rgba(1, 1, 1, 0)
    readonly property real surfaceSheenEndLocation: 0.5
    readonly property color cardFillTop: Qt.rgba(1, 1, 1, 0.055)
    readonly property color cardFillBottom: Qt.rgba(1, 1, 1, 0.03)
    readonly property color cardStrokeTop: Qt.rgba(1, 1, 1, 0.13)
    readonly property color cardStrokeBottom: Qt.rgba(1, 1, 1, 0.06)

    // Fonts, chosen by family name (Debian packages fonts-inter, fonts-comfortaa,
    // fonts-jetbrains-mono, fonts-noto-color-emoji).
    readonly property string fontFamily: "Inter"
    readonly property string roundedFontFamily: "Comfortaa"
    readonly property string monoFontFamily: "JetBrains Mono"
    readonly property string emojiFontFamily: "Noto Color Emoji"

    // Type sizes of the text styles, in points (one point is one logical pixel).
    readonly property real largeTitleSize: 26
    readonly property real title1Size: 22
    readonly property real title2Size: 17
    readonly property real title3Size: 15
    readonly property real headlineSize: 13
    readonly property real bodySize: 13
    readonly property real calloutSize: 12
    readonly property real subheadlineSize: 11
    readonly property real footnoteSize: 10
    readonly property real captionSize: 10
    readonly property real caption2Size: 10

    // Font sizes are given in points (logical pixels) but may be fractional (13.5), which
    // font.pixelSize cannot hold: use `font.pointSize: Theme.textSize(13.5)` (96 logical dpi).
    function textSize(points) {
        return points * 0.75;
    }

    // Motion. appear and press share one cubic Bezier curve, control points (0.23, 1), (0.32, 1);
    // use with Easing.BezierSpline: easing.bezierCurve: Theme.glassCurve.
    readonly property var glassCurve: [0.23, 1, 0.32, 1, 1, 1]
    readonly property int appearDuration: 320
    readonly property int pressDuration: 140
    // Stagger between the elements of a group revealed together.
    readonly property int appearStagger: 45
    // Spring with response 0.4 s and damping fraction 0.82 (mass 1): stiffness (2 pi / response)^2,
    // damping 2 * fraction * sqrt(stiffness).
    readonly property real springResponse: 0.4
    readonly property real springDampingFraction: 0.82
    readonly property real springStiffness: Math.pow(2 * Math.PI / springResponse, 2)
    readonly property real springDamping: 2 * springDampingFraction * Math.sqrt(springStiffness)
    // A plain duration that settles like the spring, for animations that take a duration.
    readonly property int springDuration: 400
}
