import QtQuick
import Quorvel

// The panel's "repo" section: the repository browser, or its one-line progress strip while it loads
// or finds the first repositories. `browser` is a RepoBrowserSheetModel.
Item {
    id: root

    property var browser
    readonly property var progress: browser ? browser.progress : ({})
    readonly property bool showsProgress: (progress.title || "").length > 0

    clip: true

    CompactTaskProgress {
        objectName: "repoProgress"
        visible: root.showsProgress
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        title: root.progress.title || ""
        canCancel: root.progress.canCancel || false
        hasCancel: true
        isAnimating: visible
        onCancel: root.browser.cancelProgress()
    }
    Loader {
        objectName: "repoSheetLoader"
        anchors.fill: parent
        active: !root.showsProgress && root.browser
        sourceComponent: RepoBrowserSheet { model: root.browser }
    }
}
