import QtQuick

// The round knob of the kit's switch and slider: near-white, a shade darker while pressed, with a
// faint rim so it stands out on a tinted track.
Rectangle {
    property bool pressed: false

    radius: width / 2
    color: pressed ? Qt.rgba(0.86, 0.86, 0.88, 1) : Qt.rgba(0.97, 0.97, 0.98, 1)
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.16)
}
