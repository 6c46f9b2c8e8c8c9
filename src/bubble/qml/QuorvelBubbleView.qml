import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The selection bubble: a glass pill with the logo that widens into the action rail under the
// pointer. Everything it decides lives in `viewState` (QuorvelBubbleViewState); this file draws.
Item {
    id: root

    required property QtObject viewState
    property real contentInset: 34
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property var motion: Theme.glassCurve
    /// The pill's corner radius, for the window's outline when no compositor draws its corners.
    readonly property real cornerRadius: pillItem.height / 2

    implicitWidth: pillItem.width + 2 * contentInset
    implicitHeight: pillItem.height + 2 * contentInset

    HoverHandler {
        onHoveredChanged: root.viewState.handleHover(hovered)
    }

    Item {
        id: pillItem
        x: root.contentInset
        y: root.contentInset
        width: content.implicitWidth + 8
        height: 34
        Behavior on width {
            enabled: !root.reduceMotion
            NumberAnimation { duration: 220; easing.type: Easing.BezierSpline; easing.bezierCurve: root.motion }
        }

        Rectangle {
            id: capsule
            anchors.fill: parent
            radius: height / 2
            clip: true
            color: "transparent"
            GlassEffectView { anchors.fill: parent; radius: parent.radius }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Qt.rgba(16 / 255, 18 / 255, 26 / 255, 0.62)
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                enabled: false
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.11) }
                    GradientStop { position: 0.55; color: Qt.rgba(1, 1, 1, 0) }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "transparent"
                border.width: 0.75
                border.color: Qt.rgba(1, 1, 1, 0.14)
                enabled: false
            }
        }

        Row {
            id: content
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            // The logo.
            Item {
                width: 26
                height: 26
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: 13
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, root.viewState.expanded ? 0.05 : 0.1) }
                        GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
                    }
                }
                Image {
                    anchors.centerIn: parent
                    width: 13
                    height: 13
                    sourceSize: Qt.size(26, 26)
                    fillMode: Image.PreserveAspectFit
                    source: "account/qml/assets/QuorvelLogo.svg"
                    opacity: root.viewState.expanded ? 0.8 : 0.94
                    Behavior on opacity {
                        enabled: !root.reduceMotion
                        NumberAnimation { duration: 220; easing.type: Easing.BezierSpline; easing.bezierCurve: root.motion }
                    }
                }
            }

            // The rail.
            Row {
                id: rail
                visible: root.viewState.expanded && !root.viewState.askOpen
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                rightPadding: 1

                Rectangle { width: 7; height: 15; color: "transparent"; anchors.verticalCenter: parent.verticalCenter
                    Rectangle { x: 3; width: 1; height: 15; radius: 0.5; color: Qt.rgba(1, 1, 1, 0.1) } }
                Item {
                    width: Math.max(primaryRow.implicitWidth, secondaryRow.implicitWidth)
                    height: 26
                    Row {
                        id: primaryRow
                        anchors.centerIn: parent
                        spacing: 1
                        enabled: !root.viewState.showingSecondaryRail
                        opacity: enabled ? 1 : 0
                        Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: 200 } }
                        Repeater {
                            model: root.viewState.primaryRail
                            BubbleIconButton {
                                required property var modelData
                                symbol: modelData.symbol
                                pill: pillItem
                                onClicked: root.viewState.activate(modelData.key)
                                onHoverReported: (inside, centerX) => root.viewState.buttonHovered(modelData.key, inside, centerX)
                            }
                        }
                    }
                    Row {
                        id: secondaryRow
                        anchors.centerIn: parent
                        spacing: 1
                        enabled: root.viewState.showingSecondaryRail
                        opacity: enabled ? 1 : 0
                        Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: 200 } }
                        Repeater {
                            model: root.viewState.secondaryRail
                            BubbleIconButton {
                                required property var modelData
                                symbol: modelData.symbol
                                pill: pillItem
                                onClicked: root.viewState.activate(modelData.key)
                                onHoverReported: (inside, centerX) => root.viewState.buttonHovered(modelData.key, inside, centerX)
                            }
                        }
                    }
                }
                Rectangle { width: 7; height: 15; color: "transparent"; anchors.verticalCenter: parent.verticalCenter
                    Rectangle { x: 3; width: 1; height: 15; radius: 0.5; color: Qt.rgba(1, 1, 1, 0.1) } }
                BubbleIconButton {
                    symbol: "sparkles"
                    pill: pillItem
                    onClicked: root.viewState.activate("ask")
                    onHoverReported: (inside, centerX) => root.viewState.buttonHovered("ask", inside, centerX)
                }
                BubbleIconButton {
                    symbol: "chevron.right"
                    symbolRotation: root.viewState.showingSecondaryRail ? 180 : 0
                    pill: pillItem
                    onClicked: root.viewState.activate("chevron")
                    onHoverReported: (inside, centerX) => root.viewState.buttonHovered("chevron", inside, centerX)
                }
            }

            // The ask area.
            Item {
                visible: root.viewState.expanded && root.viewState.askOpen
                width: visible ? 5 + askArea.width : 0
                height: 26
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    id: askArea
                    x: 5
                    width: 10 + 186 + 4 + 22 + 2
                    height: 26
                    radius: 13
                    color: Qt.rgba(1, 1, 1, root.viewState.askFocused ? 0.1 : 0.06)
                    border.width: 0.75
                    border.color: Qt.rgba(1, 1, 1, root.viewState.askFocused ? 0.16 : 0.09)
                    TextField {
                        id: askField
                        objectName: "bubbleAskField"
                        x: 10
                        width: 186
                        anchors.verticalCenter: parent.verticalCenter
                        background: null
                        padding: 0
                        placeholderText: "Ask anything\u2026"
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.36)
                        color: Qt.rgba(1, 1, 1, 0.92)
                        selectionColor: Qt.rgba(1, 1, 1, 0.3)
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12)
                        text: root.viewState.askText
                        onTextEdited: root.viewState.askText = text
                        onActiveFocusChanged: root.viewState.askFocused = activeFocus
                        Keys.onReturnPressed: root.viewState.submitAsk()
                        Keys.onEnterPressed: root.viewState.submitAsk()
                        Keys.onEscapePressed: { focus = false; root.viewState.closeAsk() }
                        Connections {
                            target: root.viewState
                            function onChanged() {
                                if (root.viewState.askFocused && root.viewState.askOpen && !askField.activeFocus)
                                    askField.forceActiveFocus()
                            }
                        }
                    }
                    BubbleScaleButton {
                        x: parent.width - 2 - 22
                        width: 22
                        height: 22
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: root.viewState.canSend
                        onClicked: root.viewState.submitAsk()
                        Rectangle {
                            anchors.fill: parent
                            radius: 11
                            color: Qt.rgba(1, 1, 1, root.viewState.canSend ? 0.92 : 0.08)
                        }
                        Symbol {
                            anchors.centerIn: parent
                            name: "arrow.up"
                            size: 10.5
                            color: root.viewState.canSend ? Qt.rgba(0, 0, 0, 0.82) : Qt.rgba(1, 1, 1, 0.3)
                        }
                    }
                }
            }
        }

        BubbleTooltip {
            id: tooltip
            visible: root.viewState.tooltipKey.length > 0 && text.length > 0
            text: root.viewState.tooltipText
            keyHint: root.viewState.tooltipKeyHint
            x: root.viewState.tooltipCenterX - width / 2
            y: -29
            opacity: visible ? 1 : 0
        }
    }
}
