import QtQuick
import Quorvel

// The timeline canvas of the schedule dock, back to front: the drag surface, the spine with its
// ticks and hour labels, the event bars, connectors, label rows, the present moment, the drag
// preview, the selection panel, the notice, the all-day strip, the empty-day hint and the header.
Item {
    id: canvas

    required property ScheduleDockModel dock
    property color accent
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property color labelColor: Qt.rgba(1, 1, 1, 0.35)
    readonly property color spineColor: Qt.rgba(1, 1, 1, 0.12)

    onHeightChanged: dock.layerHeight = height

    // Where each label row was last drawn, by day and event, so a rebuilt row can move from there.
    property var rowTops: ({})
    // How each bar was last drawn, by day and event, with the selection it was drawn for.
    property var barShown: ({})
    readonly property bool animatesLayout: !reduceMotion && !dock.dragPreview.visible

    function panelEnters() {
        settleIn.stop();
        panelOffset.y = 0;
        selection.opacity = 1;
        if (!reduceMotion)
            settleIn.start();
    }
    function panelLeaves(last) {
        settleOut.stop();
        leavingPanel.visible = false;
        if (reduceMotion)
            return;
        leavingPanel.panel = last;
        leavingPanel.y = last.y || 0;
        leavingPanel.visible = true;
        settleOut.start();
    }
    Component.onCompleted: dock.layerHeight = height

    // A new day slides in from the side it lies on (a fade only under reduce motion).
    property string shownDay: dock.dayKey
    onShownDayChanged: {
        rowTops = ({});
        barShown = ({});
        if (!reduceMotion)
            slide.restart();
    }
    ParallelAnimation {
        id: slide
        NumberAnimation { target: dayContent; property: "x"; from: canvas.dock.dayDirection * 12; to: 0; duration: 340; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
        NumberAnimation { target: dayContent; property: "opacity"; from: 0; to: 1; duration: 340; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
    }

    // 1. One surface takes every press on the timeline (the delegates above it are rebuilt as the
    // day changes, so they hold no gesture): on empty timeline a drag blocks out a new event and a
    // click opens a one-hour draft; on an event's bar or row a drag moves it, on the bar's bottom
    // strip it moves its end, and a click toggles the selection. Hovering tracks the event below.
    MouseArea {
        id: surface
        objectName: "scheduleSurface"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        property var target: ({})
        property var hovered: ({})
        property real startY: 0
        cursorShape: {
            const kind = pressed ? target.kind : hovered.kind
            if (kind === "resize") return Qt.SizeVerCursor
            if (kind === "move") return pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
            if (kind === "tap") return Qt.PointingHandCursor
            return Qt.ArrowCursor
        }
        function hover(x, y) {
            const hit = containsMouse ? canvas.dock.hitTest(x, y) : ({})
            const id = hit.kind === "resize" || hit.kind === "move" || hit.kind === "tap" ? hit.id : ""
            const old = hovered.id || ""
            hovered = hit
            if (old === id) return
            if (old.length > 0) canvas.dock.setHovered(old, false)
            if (id.length > 0) canvas.dock.setHovered(id, true)
        }
        function changed(y) {
            if (target.kind === "create") canvas.dock.createDragChanged(startY, y)
            else if (target.kind === "move" || target.kind === "resize") canvas.dock.eventDragChanged(target.id, target.kind, startY, y)
        }
        function ended(y) {
            if (target.kind === "create") canvas.dock.createDragEnded(y)
            else if (target.kind === "move" || target.kind === "resize") canvas.dock.eventDragEnded(target.id, target.kind)
            else if (target.kind === "tap") canvas.dock.toggleSelection(target.id)
            target = ({})
        }
        onPressed: mouse => { target = canvas.dock.hitTest(mouse.x, mouse.y); startY = mouse.y; changed(mouse.y) }
        onPositionChanged: mouse => { if (pressed) changed(mouse.y); else hover(mouse.x, mouse.y) }
        onReleased: mouse => ended(mouse.y)
        onCanceled: ended(startY)
        onContainsMouseChanged: hover(mouseX, mouseY)
    }

    Item {
        id: dayContent
        width: parent.width
        height: parent.height

        // 2–3. The spine, dimmer above the present moment on today.
        Rectangle {
            x: 62; y: canvas.dock.timelineTop; width: 1; height: canvas.dock.span
            color: canvas.spineColor; opacity: 0.55
        }
        Rectangle {
            x: 62; y: canvas.dock.timelineTop + canvas.dock.elapsed; width: 1; height: Math.max(canvas.dock.span - canvas.dock.elapsed, 0)
            color: canvas.spineColor
        }
        // 4. Hour ticks.
        Repeater {
            model: canvas.dock.ticks
            delegate: Rectangle {
                required property var modelData
                x: modelData.x; y: modelData.y; width: modelData.width; height: 1
                color: canvas.spineColor; opacity: modelData.opacity
            }
        }
        // 5. Hour labels.
        Repeater {
            model: canvas.dock.hourLabels
            delegate: Text {
                required property var modelData
                x: 0; y: modelData.y; width: 48
                horizontalAlignment: Text.AlignRight
                text: modelData.text
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                color: canvas.labelColor
            }
        }
        // 6. Event bars, with a glow while highlighted. The bars are rebuilt with every layout; a
        // bar whose selection state changed (or that was still changing) goes from how it was
        // drawn to its new width, opacity and glow, on the standard curve.
        Repeater {
            model: canvas.dock.bars
            onItemRemoved: (index, item) => item.retire()
            delegate: Item {
                id: barItem
                required property var modelData
                readonly property string key: canvas.dock.dayKey + "|" + (modelData.id || "")
                readonly property color tint: modelData.color
                property real widthChange: 0
                property real opacityChange: 0
                property real glowChange: 0
                readonly property real shownWidth: modelData.width + widthChange
                readonly property real shownOpacity: modelData.opacity + opacityChange
                readonly property real shownGlow: (modelData.highlighted ? 1 : 0) + glowChange
                property bool retired: false
                property bool ready: false

                function retire() { retired = true; barChange.stop() }
                function record() {
                    if (ready && !retired)
                        canvas.barShown[key] = { width: shownWidth, opacity: shownOpacity, glow: shownGlow,
                                                 selection: canvas.dock.selectedEventID, changing: barChange.running };
                }
                onShownWidthChanged: record()
                onShownOpacityChanged: record()
                onShownGlowChanged: record()
                Component.onCompleted: {
                    const was = canvas.barShown[key];
                    if (was !== undefined && canvas.animatesLayout && (was.changing || was.selection !== canvas.dock.selectedEventID)) {
                        widthChange = was.width - modelData.width;
                        opacityChange = was.opacity - modelData.opacity;
                        glowChange = was.glow - (modelData.highlighted ? 1 : 0);
                        if (widthChange !== 0 || opacityChange !== 0 || glowChange !== 0)
                            barChange.start();
                    }
                    ready = true;
                    record();
                }
                ParallelAnimation {
                    id: barChange
                    objectName: "scheduleBarChange"
                    onStopped: barItem.record()
                    NumberAnimation { target: barItem; property: "widthChange"; to: 0; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                    NumberAnimation { target: barItem; property: "opacityChange"; to: 0; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                    NumberAnimation { target: barItem; property: "glowChange"; to: 0; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                }

                // Blurred only while highlighted (or fading): the other bars draw no glow at all.
                Loader {
                    active: barItem.shownGlow > 0
                    x: barItem.modelData.centre - (barItem.shownWidth + 6) / 2
                    y: barItem.modelData.y - 2
                    sourceComponent: EdgeDockBlurredShape {
                        objectName: "scheduleBarGlow"
                        width: barItem.shownWidth + 6
                        height: barItem.modelData.height + 4
                        color: barItem.tint
                        opacity: barItem.shownOpacity * 0.5 * barItem.shownGlow
                        radius: 4.5
                        cached: true
                    }
                }
                Rectangle {
                    objectName: "scheduleBar"
                    x: barItem.modelData.centre - barItem.shownWidth / 2; y: barItem.modelData.y
                    width: barItem.shownWidth; height: barItem.modelData.height
                    radius: width / 2
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(barItem.tint.r, barItem.tint.g, barItem.tint.b, Math.min(1.35 * barItem.shownOpacity, 1)) }
                        GradientStop { position: 0.45; color: Qt.rgba(barItem.tint.r, barItem.tint.g, barItem.tint.b, barItem.shownOpacity) }
                        GradientStop { position: 1; color: Qt.rgba(barItem.tint.r, barItem.tint.g, barItem.tint.b, 0.72 * barItem.shownOpacity) }
                    }
                }
            }
        }
        // 7. Connectors from a highlighted bar to its label.
        Repeater {
            model: canvas.dock.connectors
            delegate: Item {
                id: connector
                required property var modelData
                Rectangle { x: connector.modelData.x; y: connector.modelData.y; width: 1; height: connector.modelData.height; color: connector.modelData.color; opacity: 0.42 }
                Rectangle { x: connector.modelData.x; y: connector.modelData.lineY; width: connector.modelData.lineWidth; height: 1; color: connector.modelData.color; opacity: 0.42 }
            }
        }
        // 8. Label rows: events, and the present moment in the accent.
        Repeater {
            model: canvas.dock.rows
            onItemRemoved: (index, item) => item.retire()
            delegate: Item {
                id: rowItem
                required property var modelData
                x: 78; y: modelData.y
                height: 16
                // The rows are rebuilt with every layout; a row of the same day and event that
                // was drawn elsewhere moves from there (the rows making room under an opened
                // panel, a reload), except while a drag moves it with the pointer.
                readonly property string key: canvas.dock.dayKey + "|" + (modelData.isNow ? "now" : (modelData.id || ""))
                property bool retired: false
                function retire() { retired = true; rowMove.stop() }
                transform: Translate {
                    id: rowShift
                    onYChanged: if (!rowItem.retired) canvas.rowTops[rowItem.key] = rowItem.modelData.y + y
                }
                Component.onCompleted: {
                    const was = canvas.rowTops[key];
                    canvas.rowTops[key] = modelData.y;
                    if (was === undefined || Math.abs(was - modelData.y) < 0.5 || !canvas.animatesLayout)
                        return;
                    rowShift.y = was - modelData.y;
                    rowMove.start();
                }
                NumberAnimation { id: rowMove; objectName: "scheduleRowMove"; target: rowShift; property: "y"; to: 0; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                Text {
                    visible: rowItem.modelData.isNow
                    objectName: "schedulePresentTime"
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowItem.modelData.timeLabel
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(15)
                    font.weight: Font.DemiBold
                    color: canvas.accent
                }
                Row {
                    visible: !rowItem.modelData.isNow
                    anchors.verticalCenter: parent.verticalCenter
                    ScheduleEventRow {
                        dock: canvas.dock
                        row: rowItem.modelData
                    }
                    ScheduleJoinButton {
                        visible: !!rowItem.modelData.hasJoin
                        row: rowItem.modelData
                        accent: canvas.accent
                        onClicked: canvas.dock.joinEvent(rowItem.modelData.id)
                    }
                }
            }
        }
        // 9. The present moment on the spine.
        Item {
            visible: canvas.dock.isToday
            x: 62 - 7
            y: canvas.dock.timelineTop + canvas.dock.elapsed - 7.5
            width: 15; height: 15
            EdgeDockBlurredShape {
                objectName: "schedulePresentHalo"
                anchors.centerIn: parent
                width: 17; height: 17
                color: canvas.accent
                opacity: 0.28
                radius: 5
                cached: true
            }
            Rectangle { anchors.centerIn: parent; width: 15; height: 15; radius: 7.5; color: canvas.accent; opacity: 0.16 }
            Rectangle { anchors.centerIn: parent; width: 7; height: 7; radius: 3.5; color: canvas.accent }
        }
        // 10. The drag preview: the blocked-out bar and the time tag above it.
        Item {
            visible: !!canvas.dock.dragPreview.visible
            enabled: false
            Rectangle {
                visible: !!canvas.dock.dragPreview.isCreate
                x: 62 - 3.5; y: canvas.dock.dragPreview.barY || 0
                width: 7; height: canvas.dock.dragPreview.barHeight || 0
                radius: 3.5
                color: canvas.accent
                opacity: 0.55
            }
            Rectangle {
                objectName: "scheduleTimeTag"
                x: 78; y: canvas.dock.dragPreview.tagY || 0
                width: tag.implicitWidth + 20
                height: tag.implicitHeight + 9
                radius: height / 2
                border.width: 0.75
                border.color: Qt.rgba(1, 1, 1, 0.1)
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(26 / 255, 29 / 255, 38 / 255, 0.88) }
                    GradientStop { position: 1; color: Qt.rgba(12 / 255, 14 / 255, 20 / 255, 0.88) }
                }
                Row {
                    id: tag
                    anchors.centerIn: parent
                    spacing: 6
                    Text { text: canvas.dock.dragPreview.range || ""; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.95) }
                    Text { text: canvas.dock.dragPreview.duration || ""; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.35) }
                }
            }
        }
        // 11. The selection panel under its row (at 68 for an all-day event); presses on it stay there.
        // It fades in while settling 3 points down; the one it replaces fades out rising those 3
        // points, showing the event it last showed. Under reduce motion both changes are immediate.
        MouseArea { x: selection.x; y: selection.y; width: selection.width; height: selection.height; visible: selection.visible }
        ScheduleSelectionPanel {
            id: leavingPanel
            objectName: "scheduleLeavingSelection"
            visible: false
            enabled: false
            x: 78
            width: 206
            dock: canvas.dock
            transform: Translate { id: leavingOffset }
        }
        ScheduleSelectionPanel {
            id: selection
            objectName: "scheduleSelection"
            visible: canvas.dock.selected.id !== undefined
            x: 78
            y: canvas.dock.selected.y || 0
            width: 206
            dock: canvas.dock
            panel: canvas.dock.selected
            transform: Translate { id: panelOffset }
            // The laid-out height goes back to the row layout on the next turn, outside this pass.
            function report() { if (visible) canvas.dock.detailHeightChanged(height) }
            onHeightChanged: Qt.callLater(report)
            onVisibleChanged: Qt.callLater(report)

            property string shownID: ""
            property var shown: ({})
            Component.onCompleted: { shownID = selection.panel.id || ""; shown = selection.panel }
            onPanelChanged: {
                const id = selection.panel.id || "";
                if (id !== shownID) {
                    if (shownID.length > 0)
                        canvas.panelLeaves(shown);
                    if (id.length > 0)
                        canvas.panelEnters();
                }
                shownID = id;
                shown = selection.panel;
            }
        }
        ParallelAnimation {
            id: settleIn
            objectName: "scheduleSelectionSettleIn"
            NumberAnimation { target: selection; property: "opacity"; from: 0; to: 1; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
            NumberAnimation { target: panelOffset; property: "y"; from: -3; to: 0; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
        }
        SequentialAnimation {
            id: settleOut
            objectName: "scheduleSelectionSettleOut"
            ParallelAnimation {
                NumberAnimation { target: leavingPanel; property: "opacity"; from: 1; to: 0; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
                NumberAnimation { target: leavingOffset; property: "y"; from: 0; to: -3; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
            }
            PropertyAction { target: leavingPanel; property: "visible"; value: false }
        }
        // 12. The notice under the timeline: the dock's own failure, else the store's.
        EdgeDockNotice {
            objectName: "scheduleNotice"
            visible: message.length > 0
            x: 78; y: canvas.height - 24 + 2
            width: 206
            message: canvas.dock.errorText
        }
        // The listing stopped at its bound: said in the notice's place while there is no failure.
        Text {
            objectName: "scheduleMoreNote"
            visible: canvas.dock.errorText.length === 0 && text.length > 0
            x: 78; y: canvas.height - 24 + 2
            width: 206
            text: canvas.dock.moreNote
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            color: canvas.labelColor
        }
        // 13. The all-day strip.
        MouseArea { x: strip.x; y: strip.y; width: strip.width; height: strip.height; visible: strip.visible }
        ScheduleAllDayStrip {
            id: strip
            visible: canvas.dock.allDay.length > 0
            x: 78; y: 50
            width: 206
            dock: canvas.dock
        }
        // 14. The empty-day hint.
        Row {
            objectName: "scheduleEmptyHint"
            x: 78; y: canvas.dock.timelineTop + canvas.dock.span * 0.375 - 7
            width: 206
            spacing: 7
            opacity: canvas.dock.showsEmptyHint ? 0.45 * 0.72 : 0
            visible: opacity > 0
            Behavior on opacity { enabled: !canvas.reduceMotion; NumberAnimation { duration: 240 } }
            Symbol { name: "plus"; size: 8; color: "white"; y: 3 }
            Text {
                width: 206 - 17
                text: "Open day · drag down the spine to block out time"
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: 15
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                color: "white"
            }
        }
    }
    // 15. The day header, above everything else.
    MouseArea { x: header.x; y: header.y; width: header.width; height: header.height }
    ScheduleDayHeader {
        id: header
        x: 14; y: 12
        width: 300 - 16 - 14
        dock: canvas.dock
    }
}
