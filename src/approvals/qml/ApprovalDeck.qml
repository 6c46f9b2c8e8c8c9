import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Quorvel

// The approval panel's content: the selector strip when two or more kinds wait, and the card (or
// progress row) of the active kind, on the deck surface. It fades and scales in and out about its
// top-right corner, and takes clicks only while something is pending. `solid`: no compositor, so
// the surface is drawn opaque.
Item {
    id: root

    property var model
    property bool solid: false
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property var card: model.card

    Item {
        id: frame
        objectName: "deckFrame"
        anchors.fill: parent
        enabled: root.model.acceptsClicks
        opacity: root.model.isPresented ? 1 : 0
        scale: root.model.isPresented ? 1 : 0.965
        transformOrigin: Item.TopRight

        Behavior on opacity {
            enabled: !root.reduceMotion
            NumberAnimation {
                duration: root.model.isPresented ? 250 : 170
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1]
            }
        }
        Behavior on scale {
            enabled: !root.reduceMotion
            NumberAnimation {
                duration: root.model.isPresented ? 250 : 170
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1]
            }
        }

        Item {
            id: surface
            anchors.fill: parent
            anchors.margins: 10
            visible: root.model.chips.length > 0

            // Two soft shadows under the surface; without a compositor there is nothing to fall on.
            Effects.RectangularGlow {
                objectName: "deckShadowWide"
                visible: !root.solid
                anchors.fill: parent
                anchors.topMargin: 10
                anchors.bottomMargin: -10
                glowRadius: 22
                cornerRadius: 18 + glowRadius
                color: Qt.rgba(0, 0, 0, 0.26)
            }
            Effects.RectangularGlow {
                objectName: "deckShadowNear"
                visible: !root.solid
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: -1
                glowRadius: 3
                cornerRadius: 18 + glowRadius
                color: Qt.rgba(0, 0, 0, 0.34)
            }
            GlassShape {
                anchors.fill: parent
                radius: 18
                color: root.solid ? Qt.rgba(12 / 255, 13 / 255, 17 / 255, 1) : Qt.rgba(12 / 255, 13 / 255, 17 / 255, 0.76)
            }
            GlassShape {
                anchors.fill: parent
                radius: 18
                gradient: LinearGradient {
                    x1: surface.width / 2
                    y1: 0
                    x2: surface.width / 2
                    y2: surface.height * 0.42
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.055) }
                    GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
                }
            }
            GlassShape {
                anchors.fill: parent
                radius: 18
                ringWidth: 0.5
                gradient: LinearGradient {
                    x1: 0
                    y1: 0
                    x2: 0
                    y2: surface.height
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.2) }
                    GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.11) }
                    GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.07) }
                }
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                RowLayout {
                    objectName: "selectorStrip"
                    visible: root.model.showsStrip
                    Layout.fillWidth: true
                    Layout.preferredHeight: 38
                    Layout.leftMargin: 13
                    Layout.rightMargin: 13
                    spacing: 3
                    Accessible.role: Accessible.Grouping
                    Accessible.name: qsTr("Pending approvals")

                    ApprovalLabel {
                        objectName: "stripLabel"
                        caption: root.model.stripLabel
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                    Repeater {
                        model: root.model.chips
                        PlainClickableButton {
                            id: chip
                            objectName: "kindChip"
                            required property var modelData
                            readonly property bool selected: modelData.selected
                            text: modelData.title
                            implicitHeight: 25
                            leftPadding: 8
                            rightPadding: 8
                            onClicked: root.model.selectKind(modelData.kind)
                            Accessible.name: modelData.title
                            Accessible.selected: selected
                            background: Item {
                                GlassShape {
                                    anchors.fill: parent
                                    radius: 7
                                    color: chip.selected ? ApprovalKitLogic.selectedFill : "transparent"
                                }
                                GlassShape {
                                    anchors.fill: parent
                                    radius: 7
                                    ringWidth: 0.5
                                    color: Qt.rgba(1, 1, 1, chip.selected ? 0.1 : 0)
                                }
                            }
                            contentItem: Row {
                                spacing: 5.5
                                opacity: chip.selected ? 1 : 0.5
                                ApprovalMark {
                                    anchors.verticalCenter: parent.verticalCenter
                                    kind: "asset"
                                    name: chip.modelData.logo
                                    size: 13
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.modelData.title
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(10.5)
                                    font.weight: Font.DemiBold
                                    color: Qt.rgba(1, 1, 1, chip.selected ? 0.88 : 0.5)
                                }
                            }
                            HoverHandler { id: chipHover }
                            GlassTooltip {
                                shown: chipHover.hovered
                                text: chip.modelData.tooltip
                            }
                        }
                    }
                }
                Item {
                    id: cardArea
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true

                    CompactTaskProgress {
                        objectName: "deckProgress"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: root.card.type === "progress"
                        title: root.card.title || ""
                        canCancel: root.card.canCancel || false
                        hasCancel: true
                        isAnimating: visible
                        onCancel: root.model.cancelProgress()
                    }
                    Loader {
                        id: cardLoader
                        objectName: "deckCard"
                        anchors.fill: parent
                        active: root.card.type === "card"
                        source: root.card.type === "card" ? root.card.source : ""
                        opacity: 1
                        onLoaded: {
                            if (item.hasOwnProperty("deck"))
                                item.deck = root.model
                            if (item.hasOwnProperty("cardModel") && root.card.model)
                                item.cardModel = root.card.model
                        }
                    }
                    // Card switches ease out.
                    property string shownKind: root.model.activeKind
                    onShownKindChanged: if (!root.reduceMotion) switchFade.restart()
                    NumberAnimation {
                        id: switchFade
                        target: cardArea
                        property: "opacity"
                        from: 0.4
                        to: 1
                        duration: 160
                        easing.type: Easing.OutQuad
                    }
                }
            }
        }
    }

    Repeater {
        model: 3
        Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: root.model.showsStrip && root.model.acceptsClicks
                onActivated: root.model.selectPosition(index + 1)
            }
        }
    }
}
