import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// A row's comments: a one-line summary of the latest, opening into the latest comment, then into the
// five latest. No comments: nothing at all.
Item {
    id: root

    /// TodoDockComment values, oldest first.
    property var comments: []
    /// The number the source reports; below 0: not known.
    property int total: -1
    property date now: new Date()
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property alias threadState: thread

    visible: !thread.isEmpty
    width: parent ? parent.width : implicitWidth
    implicitHeight: thread.isEmpty ? 0 : card.height

    TodoDockThreadState {
        id: thread
        comments: root.comments
        total: root.total
        now: root.now
    }

    Rectangle {
        id: card
        visible: !thread.isEmpty
        width: root.width
        height: body.implicitHeight + 16
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.045)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Behavior on height {
            enabled: !root.reduceMotion
            NumberAnimation { duration: EdgeDockPalette.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: EdgeDockPalette.standardCurve }
        }

        Column {
            id: body
            x: 10
            y: 8
            width: card.width - 20
            spacing: 10

            PlainClickableButton {
                id: summary
                visible: !thread.open
                width: body.width
                padding: 0
                Accessible.name: thread.latestAuthor + ", " + thread.preview
                onClicked: thread.openLatest()
                PanelToolTip.visible: hovered
                PanelToolTip.text: "Show the latest comment"
                contentItem: Row {
                    spacing: 7
                    Text {
                        id: author
                        anchors.verticalCenter: parent.verticalCenter
                        text: thread.latestAuthor
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11.5)
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.75)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, summary.width - author.width - badge.width - 14)
                        text: thread.preview
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11.5)
                        color: Qt.rgba(1, 1, 1, 0.48)
                    }
                    Row {
                        id: badge
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "bubble.left"; size: 9.5; color: Qt.rgba(1, 1, 1, 0.32) }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: thread.badge
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(11)
                            font.weight: Font.Medium
                            color: Qt.rgba(1, 1, 1, 0.32)
                        }
                    }
                }
            }

            Repeater {
                model: thread.shown
                delegate: TodoDockComment {
                    required property var modelData
                    required property int index
                    width: body.width
                    author: modelData.author
                    age: { root.now; return thread.ageAt(index) }
                    context: modelData.context
                    prose: modelData.prose
                }
            }

            Row {
                visible: thread.open
                spacing: 12
                PlainClickableButton {
                    visible: thread.showsOlder
                    padding: 0
                    Accessible.name: thread.olderText
                    onClicked: thread.showOlder()
                    contentItem: Text {
                        text: thread.olderText
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11.5)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.62)
                    }
                }
                PlainClickableButton {
                    padding: 0
                    Accessible.name: "Hide"
                    onClicked: thread.hide()
                    contentItem: Text {
                        text: "Hide"
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11.5)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.62)
                    }
                }
            }
        }
    }
}
