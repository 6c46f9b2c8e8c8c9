import QtQuick
import Quorvel

// A to-do dock group filled from an outside service's feed: the dock it sits in, the feed, the
// section model the group makes over it (`model`), and the rows' expanded state read from the dock.
TodoDockGroup {
    id: root

    /// The dock's view model: activeLens, now, isExpanded(key), toggleExpanded(key), expandedChanged().
    required property QtObject dock
    /// The feed; the shared one when none is given.
    property QtObject feed: null
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    /// The group's section model: loadDetail(key) and what the rows show.
    property QtObject model
    // Grows on every change of the dock's expanded rows, so the rows' bindings read them again.
    property int expandedRevision: 0

    // Opening a row asks for its detail.
    function toggleRow(key) {
        const opening = !root.dock.isExpanded(key)
        root.dock.toggleExpanded(key)
        if (opening)
            root.model.loadDetail(key)
    }

    Connections {
        target: root.dock
        function onExpandedChanged() { root.expandedRevision++ }
    }
}
