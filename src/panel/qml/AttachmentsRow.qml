import QtQuick
import Quorvel

// The documents attached to the next message, one chip each in the order attached, then one
// "Reading…" chip while any file is still being read; 14 in from each side.
Row {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState

    // The ids of the chips shown so far.
    property var shownIds: ({})

    spacing: 6
    leftPadding: 14
    rightPadding: 14

    Repeater {
        model: root.viewState ? root.viewState.attachmentChips : []

        AttachedDocumentChip {
            id: chipItem
            required property var modelData
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            chip: modelData
            opacity: 1
            scale: 1
            transformOrigin: Item.Left
            onRemoveClicked: (id) => root.viewState.removeDocument(id)
            // A chip new to the row comes in with a fade and a slight grow from its leading edge;
            // the chips already shown are remade without it when the list changes.
            Component.onCompleted: {
                if (root.shownIds[chip.id] === undefined && !AccessibilitySettings.reduceMotion)
                    appear.start()
                root.shownIds[chip.id] = true
            }
            ParallelAnimation {
                id: appear
                NumberAnimation { target: chipItem; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutQuad }
                NumberAnimation { target: chipItem; property: "scale"; from: 0.96; to: 1; duration: 250; easing.type: Easing.OutBack }
            }
        }
    }

    ReadingChip {
        objectName: "readingChip"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.viewState ? root.viewState.showsReadingChip : false
        onCancelClicked: root.viewState.cancelDocumentReads()
    }
}
