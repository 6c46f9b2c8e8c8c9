import QtQuick
import Quorvel

// The attachment strip: the attachments row in a sideways-scrolling view 30 high, aligned to the
// leading edge. It is present while documents are attached or being read; it comes and goes with
// a fade and a slight grow from its leading edge.
Item {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    // Whether the strip is wanted where it sits (the compact column and the chat body differ).
    property bool shown: false

    implicitHeight: 30
    clip: true
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.97
    transformOrigin: Item.Left
    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }
    Behavior on scale {
        enabled: !AccessibilitySettings.reduceMotion
        NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
    }

    Flickable {
        id: scroller
        objectName: "attachmentStripScroller"
        anchors.fill: parent
        contentWidth: row.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width

        AttachmentsRow {
            id: row
            objectName: "attachmentsRow"
            height: scroller.height
            viewState: root.viewState
        }
    }
}
