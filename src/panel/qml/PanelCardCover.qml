import QtQuick

// The ground of a card laid over the panel's card: the panel's corners, opaque (the composer
// row under it must not show through).
Rectangle {
    radius: 26
    color: Qt.rgba(18 / 255, 20 / 255, 28 / 255, 1)
}
