import QtQuick
import Quorvel

// The schedule dock at the left edge: one day as a 24-hour timeline in the dock card. The model
// lays everything out; this file only draws it.
Item {
    id: root

    property string kind: "schedule"
    property string edge: "left"
    property alias model: dock
    readonly property real columnWidth: 300
    readonly property color accent: { EdgeDockTheme.revision; return EdgeDockTheme.accent }
    readonly property color labelColor: Qt.rgba(1, 1, 1, 0.35)
    readonly property color spineColor: Qt.rgba(1, 1, 1, 0.12)
    readonly property color textColor: Qt.rgba(1, 1, 1, 0.9)

    ScheduleDockModel { id: dock }

    EdgeDockShadows {
        anchors.fill: card
        leftEdge: true
    }
    Item {
        id: card
        x: 10
        y: 10
        width: root.columnWidth
        height: root.height - 20
        clip: true
        EdgeDockCardSurface { anchors.fill: parent; edge: root.edge }
        EdgeDockRim { anchors.fill: parent; edge: root.edge }
        EdgeDockInnerHighlight { anchors.fill: parent }

        // Not connected: the one message and the way to the settings.
        EdgeDockEmptyState {
            visible: !dock.connected
            x: 18
            y: 20
            width: parent.width - 36
            title: "No calendar connected"
            message: "Connect Google and your day shows up here."
            actionTitle: "Open Settings"
            hasAction: true
            onAction: dock.openSettings()
        }

        Item {
            id: layer
            visible: dock.connected
            anchors.fill: parent
            onHeightChanged: dock.layerHeight = height
            Component.onCompleted: dock.layerHeight = height

            // Day header: previous, the day's name and its line, next.
            Item {
                x: 14
                y: 12
                width: 300 - 16 - 14
                height: 36
                EdgeDockGlyph {
                    id: back
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.left"
                    help: "Previous day"
                    onClicked: dock.previousDay()
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 1
                    Text {
                        objectName: "scheduleDayTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: dock.dayTitle
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(14)
                        font.weight: Font.DemiBold
                        color: root.textColor
                        TapHandler { enabled: !dock.isToday; onTapped: dock.showToday() }
                    }
                    Text {
                        objectName: "scheduleDayLine"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: dock.dayLine
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        color: root.labelColor
                    }
                }
                EdgeDockActivityIndicator {
                    visible: dock.isLoading
                    anchors.right: next.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                }
                EdgeDockGlyph {
                    id: next
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.right"
                    help: "Next day"
                    onClicked: dock.nextDay()
                }
            }

            // All-day chips.
            Row {
                x: 78
                y: 50
                spacing: 6
                Repeater {
                    model: dock.allDay
                    delegate: Text {
                        required property var modelData
                        text: modelData.title
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, 200)
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        color: Qt.rgba(1, 1, 1, modelData.selected ? 0.9 : 0.675)
                        TapHandler { onTapped: dock.toggleSelection(modelData.id) }
                    }
                }
            }

            // The spine: dimmer above the present moment on today.
            Rectangle {
                x: 62; y: dock.timelineTop; width: 1; height: dock.span
                color: root.spineColor; opacity: 0.55
            }
            Rectangle {
                x: 62; y: dock.timelineTop + dock.elapsed; width: 1; height: Math.max(dock.span - dock.elapsed, 0)
                color: root.spineColor
            }
            Repeater {
                model: dock.ticks
                delegate: Rectangle {
                    required property var modelData
                    x: modelData.x; y: modelData.y; width: modelData.width; height: 1
                    color: root.spineColor; opacity: modelData.opacity
                }
            }
            Repeater {
                model: dock.hourLabels
                delegate: Text {
                    required property var modelData
                    x: 0; y: modelData.y; width: 48
                    horizontalAlignment: Text.AlignRight
                    text: modelData.text
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11)
                    color: root.labelColor
                }
            }
            Repeater {
                model: dock.bars
                delegate: Rectangle {
                    required property var modelData
                    x: modelData.x; y: modelData.y; width: modelData.width; height: modelData.height
                    radius: width / 2
                    color: modelData.color
                    opacity: modelData.opacity
                    HoverHandler { onHoveredChanged: dock.setHovered(modelData.id, hovered) }
                }
            }
            Repeater {
                model: dock.rows
                delegate: Item {
                    id: rowItem
                    required property var modelData
                    x: 78; y: modelData.y
                    width: 300 - 78 - 16; height: 16
                    Text {
                        visible: rowItem.modelData.isNow
                        anchors.verticalCenter: parent.verticalCenter
                        text: rowItem.modelData.timeLabel
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(15)
                        font.weight: Font.DemiBold
                        color: root.accent
                    }
                    Row {
                        visible: !rowItem.modelData.isNow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Text {
                            text: rowItem.modelData.timeLabel || ""
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11)
                            color: root.labelColor
                        }
                        Text {
                            text: rowItem.modelData.title || ""
                            width: Math.min(implicitWidth, rowItem.width - 70)
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(12)
                            font.weight: rowItem.modelData.selected ? Font.DemiBold : Font.Normal
                            color: Qt.rgba(1, 1, 1, rowItem.modelData.isPast ? 0.45 : (rowItem.modelData.selected || rowItem.modelData.hovering ? 0.9 : 0.72))
                        }
                        Symbol {
                            visible: !!rowItem.modelData.unanswered
                            name: "questionmark.circle"
                            size: 9
                            color: root.labelColor
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    HoverHandler { enabled: !rowItem.modelData.isNow; onHoveredChanged: dock.setHovered(rowItem.modelData.id, hovered) }
                    TapHandler { enabled: !rowItem.modelData.isNow; onTapped: dock.toggleSelection(rowItem.modelData.id) }
                }
            }
            // The present moment.
            Rectangle {
                visible: dock.isToday
                x: 62 - 4.5; y: dock.timelineTop + dock.elapsed - 4.5
                width: 9; height: 9; radius: 4.5
                color: root.accent
            }

            // The selected event and what can be done with it.
            Rectangle {
                objectName: "scheduleSelection"
                visible: dock.selected.id !== undefined
                x: 78; width: 300 - 78 - 16
                y: Math.min(layer.height - 24 - height - 22, dock.timelineTop + 20)
                height: details.implicitHeight + 16
                radius: 10
                color: Qt.rgba(0, 0, 0, 0.55)
                border.color: EdgeDockPalette.hairline
                Column {
                    id: details
                    x: 8; y: 8; width: parent.width - 16
                    spacing: 5
                    Text {
                        width: parent.width
                        text: dock.selected.title || ""
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(13)
                        font.weight: Font.DemiBold
                        color: root.textColor
                    }
                    Text {
                        text: dock.selected.time || ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        color: EdgeDockPalette.secondaryText
                    }
                    Text {
                        visible: (dock.selected.location || "").length > 0
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: dock.selected.location || ""
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        color: EdgeDockPalette.secondaryText
                    }
                    EdgeDockFlow {
                        width: parent.width
                        height: childrenRect.height
                        EdgeDockTextAction { visible: !!dock.selected.canJoin; label: "Join"; symbol: "video"; prominent: true; size: 11; onClicked: dock.joinSelected() }
                        EdgeDockTextAction { visible: !!dock.selected.canReply; label: "Yes"; selected: dock.selected.reply === "accepted"; size: 11; onClicked: dock.respondToSelected("accepted") }
                        EdgeDockTextAction { visible: !!dock.selected.canReply; label: "Maybe"; selected: dock.selected.reply === "tentative"; size: 11; onClicked: dock.respondToSelected("tentative") }
                        EdgeDockTextAction { visible: !!dock.selected.canReply; label: "No"; selected: dock.selected.reply === "declined"; size: 11; onClicked: dock.respondToSelected("declined") }
                        EdgeDockTextAction { visible: !!dock.selected.hasPage; label: "Open"; symbol: "arrow.up.right"; size: 11; onClicked: dock.openSelectedInCalendar() }
                        EdgeDockTextAction { label: "Delete"; symbol: "trash"; destructive: true; size: 11; enabled: !dock.writing; onClicked: dock.deleteSelected() }
                    }
                }
            }

            Text {
                visible: dock.showsEmptyHint
                x: 78; y: dock.timelineTop + dock.span * 0.375 - 7
                width: 300 - 78 - 16
                wrapMode: Text.Wrap
                text: "Open day"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                color: root.labelColor
            }
            EdgeDockNotice {
                objectName: "scheduleNotice"
                visible: message.length > 0
                x: 78; y: layer.height - 24 + 2
                width: 300 - 78 - 16
                message: dock.errorText
            }
        }
    }
    EdgeDockEscape {
        kind: root.kind
        isActive: true
        onTriggered: if (!dock.escape()) EdgeDockTheme.conceal(root.kind)
    }
}
