import QtQuick
import Quorvel

// Rendered dock prose cut to `lines` lines, with "Show more" / "Show less" shown only when the text
// needs more lines than that at the shown width.
Column {
    id: root

    /// A result of the dock prose renderer.
    property var text
    property int lines: 5
    property real size: 12
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property alias expanded: prose.expanded
    readonly property alias showsToggle: prose.showsToggle
    readonly property alias lineHeightShown: clip.height

    spacing: 5
    width: parent ? parent.width : implicitWidth

    TodoDockProseState {
        id: prose
        text: root.text
        lines: root.lines
        size: root.size
        textDocument: edit.textDocument
    }

    Item {
        id: clip
        width: root.width
        height: prose.expanded ? edit.contentHeight : Math.min(edit.contentHeight, prose.shownHeight)
        clip: true
        Behavior on height {
            enabled: !root.reduceMotion
            NumberAnimation { duration: EdgeDockPalette.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: EdgeDockPalette.standardCurve }
        }

        TextEdit {
            id: edit
            width: root.width
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: Qt.rgba(1, 1, 1, 0.48)
            selectionColor: Qt.rgba(0.52, 0.72, 0.92, 0.35)
            selectedTextColor: color
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(root.size)
            onContentHeightChanged: prose.measure()
            onWidthChanged: prose.measure()
            onLinkActivated: link => TodoDockLinks.openThirdParty(link)

            ProseDocument {
                textDocument: edit.textDocument
                content: prose.content
                onContentChanged: Qt.callLater(prose.measure)
            }
            HoverHandler {
                cursorShape: edit.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
            }
        }
    }

    PlainClickableButton {
        id: toggle
        visible: prose.showsToggle
        padding: 0
        Accessible.name: prose.toggleText
        onClicked: prose.toggle()
        contentItem: Row {
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: prose.toggleText
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.62)
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                size: 8
                color: Qt.rgba(1, 1, 1, 0.62)
                rotation: prose.expanded ? 180 : 0
            }
        }
    }
}
