import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The card that shows a bubble action's answer while it streams and after: header with the mark,
// title, streaming dot, copy and close; then the error, "Thinking…" or the answer.
Item {
    id: root

    required property QtObject model
    required property QtObject card
    property real contentInset: 40
    property real maxContentHeight: 340
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    property bool hoveringCard: cardHover.hovered
    readonly property var motion: Theme.glassCurve
    /// The card's corner radius, for the window's outline when no compositor draws its corners.
    readonly property real cornerRadius: 16

    implicitWidth: 312 + 2 * contentInset
    implicitHeight: cardBox.height + 2 * contentInset

    Item {
        id: cardBox
        x: root.contentInset
        y: root.contentInset
        width: 312
        height: stack.implicitHeight + 28

        HoverHandler { id: cardHover }

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "transparent"
            clip: true
            GlassEffectView { anchors.fill: parent; radius: 16 }
            Rectangle { anchors.fill: parent; radius: 16; color: Qt.rgba(14 / 255, 16 / 255, 24 / 255, 0.62) }
            Rectangle {
                anchors.fill: parent
                radius: 16
                enabled: false
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.09) }
                    GradientStop { position: 0.4; color: Qt.rgba(1, 1, 1, 0) }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: "transparent"
                border.width: 0.75
                border.color: Qt.rgba(1, 1, 1, 0.12)
                enabled: false
            }
        }

        Column {
            id: stack
            x: 14
            y: 14
            width: 284
            spacing: 10

            Item {
                width: parent.width
                height: 20
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 7
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11
                        height: 11
                        sourceSize: Qt.size(22, 22)
                        fillMode: Image.PreserveAspectFit
                        source: "account/qml/assets/QuorvelLogo.svg"
                        opacity: 0.72
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model.title.length > 0 ? root.model.title : "Quorvel"
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11.5)
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.55)
                    }
                    Rectangle {
                        id: dot
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.model.isStreaming
                        width: 4.5
                        height: 4.5
                        radius: 2.25
                        color: Qt.rgba(1, 1, 1, 0.75)
                        opacity: root.reduceMotion ? 1 : 0.25
                        scale: root.reduceMotion ? 1 : 0.7
                        SequentialAnimation on opacity {
                            running: dot.visible && !root.reduceMotion
                            loops: Animation.Infinite
                            NumberAnimation { from: 0.25; to: 1; duration: 850; easing.type: Easing.InOutQuad }
                            NumberAnimation { from: 1; to: 0.25; duration: 850; easing.type: Easing.InOutQuad }
                        }
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    opacity: (root.hoveringCard || root.model.justCopied) ? 1 : 0.28
                    Behavior on opacity {
                        enabled: !root.reduceMotion
                        NumberAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: root.motion }
                    }
                    BubbleScaleButton {
                        objectName: "bubbleCopyButton"
                        visible: root.model.text.length > 0
                        width: 20
                        height: 20
                        onClicked: root.model.copy(true)
                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: Qt.rgba(1, 1, 1, root.model.justCopied ? 0.16 : 0.08)
                        }
                        Symbol {
                            anchors.centerIn: parent
                            name: root.model.justCopied ? "checkmark" : "doc.on.doc"
                            size: 9.5
                            color: Qt.rgba(1, 1, 1, root.model.justCopied ? 0.95 : 0.55)
                        }
                    }
                    BubbleScaleButton {
                        objectName: "bubbleCloseButton"
                        width: 20
                        height: 20
                        onClicked: root.card.close()
                        Rectangle { anchors.fill: parent; radius: 6; color: Qt.rgba(1, 1, 1, 0.08) }
                        Symbol { anchors.centerIn: parent; name: "xmark"; size: 9.5; color: Qt.rgba(1, 1, 1, 0.55) }
                    }
                }
            }

            Text {
                visible: root.model.errorMessage.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: root.model.errorMessage
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                color: Qt.rgba(1, 128 / 255, 128 / 255, 0.92)
            }
            Text {
                visible: root.model.errorMessage.length === 0 && root.model.text.length === 0 && root.model.isStreaming
                text: "Thinking\u2026"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                color: Qt.rgba(1, 1, 1, 0.36)
            }
            Flickable {
                id: area
                visible: root.model.errorMessage.length === 0 && !(root.model.text.length === 0 && root.model.isStreaming)
                width: parent.width
                height: Math.min(Math.max(answer.contentHeight, 18), root.maxContentHeight)
                contentHeight: answer.contentHeight
                clip: true
                boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: area.contentHeight > area.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                TextEdit {
                    id: answer
                    objectName: "bubbleAnswerText"
                    width: area.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.RichText
                    text: root.card.answerHtml
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12.5)
                    color: Qt.rgba(1, 1, 1, 0.92)
                    selectionColor: Qt.rgba(125 / 255, 170 / 255, 255 / 255, 0.35)
                    onLinkActivated: link => root.card.openLink(link)
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_C && (event.modifiers & Qt.ControlModifier)) {
                            root.card.copySelectionOrAll(answer.selectedText)
                            event.accepted = true
                        }
                    }
                }
            }
        }
    }
    Shortcut {
        sequences: [StandardKey.Copy]
        onActivated: root.card.copySelectionOrAll(answer.selectedText)
    }
    Shortcut {
        sequence: "Escape"
        onActivated: root.card.close()
    }
}
