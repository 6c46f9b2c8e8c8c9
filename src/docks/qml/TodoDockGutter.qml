import QtQuick

// The 18 by 18 frame a row's glyph (its child) is centred in.
Item {
    default property alias glyph: frame.data
    implicitWidth: 18
    implicitHeight: 18
    Item {
        id: frame
        anchors.fill: parent
    }
}
