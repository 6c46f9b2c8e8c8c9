import QtQuick
import Quorvel

// The composer's Attach, Capture, Web and (when `showsExpand`) Expand buttons.
Row {
    id: root

    // ComposerControlsState and the item the hover labels are drawn in.
    property QtObject controls
    property Item labelSpace
    property bool showsExpand: true
    readonly property var attach: controls ? controls.attachButton : ({})
    readonly property var capture: controls ? controls.captureButton : ({})
    readonly property var web: controls ? controls.webButton : ({})
    readonly property var expandLook: controls ? controls.expandButton : ({})

    spacing: 2

    SpotlightToolButton {
        objectName: "toolAttachButton"
        title: qsTr("Attach")
        symbol: "paperclip"
        symbolOpacity: root.attach.opacity || 0.28
        busy: !!root.attach.busy
        enabled: !!root.attach.enabled
        labels: root.controls ? root.controls.toolLabels : null
        labelSpace: root.labelSpace
        onClicked: root.controls.openAttachPanel()
    }
    SpotlightToolButton {
        objectName: "toolCaptureButton"
        title: qsTr("Capture")
        symbol: "viewfinder"
        symbolOpacity: root.capture.opacity || 0.28
        busy: !!root.capture.busy
        enabled: !!root.capture.enabled
        labels: root.controls ? root.controls.toolLabels : null
        labelSpace: root.labelSpace
        onClicked: root.controls.captureTapped()
    }
    SpotlightToolButton {
        objectName: "toolWebButton"
        title: qsTr("Web")
        symbol: "globe"
        symbolOpacity: root.web.opacity || 0.28
        enabled: !!root.web.enabled
        labels: root.controls ? root.controls.toolLabels : null
        labelSpace: root.labelSpace
        onClicked: root.controls.toggleWebSearch()
    }
    SpotlightToolButton {
        objectName: "toolExpandButton"
        visible: root.showsExpand
        title: qsTr("Expand")
        symbol: "arrow.up.left.and.arrow.down.right"
        symbolSize: 12
        symbolOpacity: 0.28
        enabled: !!root.expandLook.enabled
        labels: root.controls ? root.controls.toolLabels : null
        labelSpace: root.labelSpace
        onClicked: root.controls.expand()
    }
}
