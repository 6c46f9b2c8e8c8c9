import QtQuick
import Quorvel

// A hairline divider, 1 high, as wide as offered.
Rectangle {
    implicitHeight: 1
    height: 1
    color: Theme.hairline
    Accessible.ignored: true
}
