import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// One note of the to-do dock: the check button in the note's colour, the title, up to three body
// lines and the meta line (due chip, source link). A click on the text opens the editor.
TodoDockRowChrome {
    id: root

    property string noteId
    property string title
    property string detail
    property bool isDone: false
    property int colorIndex: 0
    property bool isOverdue: false
    property bool hasDue: false
    property string dueLabel
    property string dueTint: "normal"
    property bool hasSource: false
    property string sourceURL
    property string sourceLabel
    property bool showsMetaLine: false
    property string tooltip
    // True while the pointer is over the source link (its button is made only for a note with one).
    property bool hoveringSource: false

    readonly property bool tinted: EdgeDockPalette.noteIsTinted(colorIndex)
    readonly property color noteColor: EdgeDockPalette.noteColor(colorIndex)
    readonly property color accent: { EdgeDockTheme.revision; return EdgeDockTheme.accent }
    readonly property color checkColor: tinted ? noteColor : accent
    readonly property color dueColor: dueTint === "muted" ? TodoDockKit.faint
        : dueTint === "overdue" ? TodoDockKit.warningRed
        : dueTint === "today" ? accent : TodoDockKit.emptyMessage

    signal toggleRequested()
    signal editRequested()
    signal sourceRequested(string url)

    hovering: rowHover.hovered
    isOpen: false
    HoverHandler { id: rowHover }
    PanelToolTip.visible: rowHover.hovered && tooltip.length > 0 && !check.hovered && !root.hoveringSource
    PanelToolTip.text: tooltip
    PanelToolTip.delay: 800

    Row {
        width: parent.width
        spacing: 10

        // The check button, drawn and handled by plain items (a row is made for every note that
        // comes into view): a click, Space while focused or the accessible press toggles; dimmed
        // to 72 % while pressed, as the plain button style is.
        Item {
            id: check
            objectName: "noteCheck"
            readonly property bool hovered: checkHover.hovered
            readonly property bool hoveringCheck: hovered
            readonly property bool pressed: checkTap.pressed
            implicitWidth: 18
            implicitHeight: 18
            activeFocusOnTab: true
            opacity: pressed ? 0.72 : 1
            Behavior on opacity {
                enabled: !root.reduceMotion
                GlassNumberAnimation { press: true }
            }
            Accessible.role: Accessible.Button
            Accessible.name: root.isDone ? "Mark as not done" : "Mark as done"
            Accessible.focusable: true
            Accessible.onPressAction: root.toggleRequested()
            Keys.onSpacePressed: event => { event.accepted = true; root.toggleRequested() }
            PanelToolTip.visible: hovered
            PanelToolTip.text: root.isDone ? "Mark as not done" : "Mark as done"
            HoverHandler {
                id: checkHover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                id: checkTap
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: root.toggleRequested()
            }
            Rectangle {
                anchors.centerIn: parent
                width: 16
                height: 16
                radius: 8
                scale: check.hoveringCheck && !root.reduceMotion ? 1.08 : 1
                Behavior on scale {
                    enabled: !root.reduceMotion
                    NumberAnimation { duration: TodoDockKit.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.hoverCurve }
                }
                color: root.isDone ? Qt.rgba(root.checkColor.r, root.checkColor.g, root.checkColor.b, 0.85) : "transparent"
                border.width: 1.4
                border.color: root.isDone ? root.checkColor
                    : root.tinted ? Qt.rgba(root.noteColor.r, root.noteColor.g, root.noteColor.b, check.hoveringCheck ? 1 : 0.85)
                    : Qt.rgba(1, 1, 1, check.hoveringCheck ? 0.72 : 0.38)
                // The checkmark: the icon font's glyph drawn by a bare text (a row is made for
                // every note that comes into view, and a tick-off makes nothing new).
                Text {
                    objectName: "noteCheckmark"
                    anchors.centerIn: parent
                    text: Symbols.glyph("checkmark")
                    textFormat: Text.PlainText
                    font.family: Symbols.fontFamily
                    font.pointSize: Theme.textSize(8 * 1.2)
                    color: Qt.rgba(0, 0, 0, 0.78)
                    Accessible.ignored: true
                    opacity: root.isDone ? 1 : 0
                    scale: root.isDone ? 1 : 0.6
                    Behavior on opacity {
                        enabled: !root.reduceMotion
                        NumberAnimation { duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
                    }
                    Behavior on scale {
                        enabled: !root.reduceMotion
                        NumberAnimation { duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
                    }
                }
            }
        }

        Column {
            id: textColumn
            width: parent.width - 18 - 10
            spacing: 4
            TapHandler { onSingleTapped: root.editRequested() }

            Text {
                objectName: "noteTitle"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13.5)
                font.weight: Font.Medium
                font.strikeout: root.isDone
                color: root.isDone ? TodoDockKit.faint : Qt.rgba(1, 1, 1, 0.93)
            }
            // The body lines are made only for an open note with a body.
            Loader {
                active: !root.isDone && root.detail.length > 0
                visible: active
                width: parent.width
                sourceComponent: Text {
                    objectName: "noteDetail"
                    width: parent ? parent.width : 0
                    text: root.detail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(fontInfo.pixelSize * 1.25) + 1.5
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12)
                    color: TodoDockKit.emptyMessage
                }
            }
            // The meta line is made only for a note that shows one.
            Loader {
                objectName: "noteMeta"
                active: root.showsMetaLine
                visible: active
                width: parent.width
                sourceComponent: Item {
                    width: parent ? parent.width : 0
                    implicitHeight: meta.implicitHeight
                    Row {
                        id: meta
                        spacing: 6
                        Row {
                            objectName: "dueChip"
                            visible: root.hasDue
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Symbol {
                                objectName: "dueSymbol"
                                anchors.verticalCenter: parent.verticalCenter
                                name: root.isOverdue ? "exclamationmark.circle.fill" : "clock"
                                size: 9.5
                                color: root.dueColor
                            }
                            Text {
                                objectName: "dueText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.dueLabel
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(11.5)
                                font.weight: root.isOverdue ? Font.DemiBold : Font.Medium
                                color: root.dueColor
                            }
                        }
                        Loader {
                            active: root.hasDue && root.hasSource
                            visible: active
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: TodoDockDot {}
                        }
                        Loader {
                            active: root.hasSource
                            visible: active
                            anchors.verticalCenter: parent.verticalCenter
                            sourceComponent: PlainClickableButton {
                                objectName: "noteSource"
                                padding: 0
                                onHoveredChanged: root.hoveringSource = hovered
                                Component.onDestruction: root.hoveringSource = false
                                PanelToolTip.visible: hovered
                                PanelToolTip.text: "Open " + root.sourceURL
                                onClicked: root.sourceRequested(root.sourceURL)
                                contentItem: Row {
                                    spacing: 3
                                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "link"; size: 9; color: TodoDockKit.emptyMessage }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: root.sourceLabel
                                        textFormat: Text.PlainText
                                        width: Math.min(implicitWidth, 180)
                                        elide: Text.ElideMiddle
                                        maximumLineCount: 1
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(11.5)
                                        font.weight: Font.Medium
                                        color: TodoDockKit.emptyMessage
                                    }
                                }
                            }
                        }
                    }
                    // Struck through while the note is done.
                    Rectangle {
                        visible: root.isDone
                        anchors.verticalCenter: meta.verticalCenter
                        width: meta.width
                        height: 1
                        color: TodoDockKit.faint
                    }
                }
            }
        }
    }
}
