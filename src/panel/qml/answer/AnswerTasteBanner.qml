import QtQuick
import Quorvel

// The announcement that answers now adapt to the user's style. Until the taste store can say when
// it is due, nothing sets `shown`, and the banner takes no space.
Item {
    id: root

    property bool shown: false

    visible: shown
    implicitWidth: 0
    implicitHeight: 0
}
