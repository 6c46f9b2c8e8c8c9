import QtQuick

// The pointing-hand pointer of clickable views: shown while `active` and the parent is enabled;
// otherwise the default arrow. Add it as a child of the clickable item.
HoverHandler {
    property bool active: true
    readonly property bool showsPointingHand: active && parent && parent.enabled
    cursorShape: showsPointingHand ? Qt.PointingHandCursor : Qt.ArrowCursor
}
