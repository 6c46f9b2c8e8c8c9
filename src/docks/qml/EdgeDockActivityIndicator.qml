import QtQuick
import Quorvel

// The docks' busy mark.
Item {
    property real size: 11
    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Animation
    Accessible.name: "Working"
    Accessible.description: "In progress"
    SmallSpinner { anchors.centerIn: parent; width: parent.size; height: parent.size }
}
