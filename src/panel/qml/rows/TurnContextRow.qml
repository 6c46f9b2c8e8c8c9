import QtQuick
import QtQuick.Layouts
import Quorvel

// What a turn read, under its answer: one chip per source with the count of what it found; a click
// unfolds the panel listing the items (each opens in its own application); a line names the words
// searched under a corrected spelling. `row` is AnswerRowsLogic's context row description.
Column {
    id: root

    property var row: ({})
    readonly property var contexts: row && row.contexts ? row.contexts : []
    readonly property var corrections: row && row.corrections ? row.corrections : []
    /// The source whose panel is open, or "".
    property string expanded: ""
    readonly property var expandedContext: {
        for (let i = 0; i < contexts.length; ++i) {
            if (contexts[i].source === expanded)
                return contexts[i]
        }
        return null
    }

    function toggle(source) {
        expanded = expanded === source ? "" : source
    }

    spacing: 7
    topPadding: 2

    Flow {
        objectName: "contextChips"
        width: root.width
        spacing: 6
        Repeater {
            model: root.contexts
            delegate: AnswerPressableButton {
                id: chip
                required property var modelData
                readonly property bool isExpanded: root.expanded === modelData.source
                readonly property color tint: modelData.tint
                objectName: "contextChip_" + modelData.source
                pressedScale: 0.96
                tooltip: modelData.tooltip
                Accessible.name: modelData.accessibilityLabel
                Accessible.description: isExpanded ? "Hides what was found" : "Shows what was found"
                leftPadding: 4
                rightPadding: 8
                topPadding: 3.5
                bottomPadding: 3.5
                onClicked: root.toggle(modelData.source)
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, chip.isExpanded ? 0.2 : 0.08)
                    border.width: 0.5
                    border.color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, chip.isExpanded ? 0.45 : 0.2)
                }
                contentItem: Row {
                    spacing: 6
                    SourceMark {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 15
                        source: chip.modelData.source
                        logoAsset: chip.modelData.logoAsset
                        symbol: chip.modelData.symbol
                        tint: chip.tint
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.title
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(11)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, chip.isExpanded ? 0.94 : 0.74)
                    }
                    Rectangle {
                        objectName: "countBadge"
                        visible: chip.modelData.count > 0
                        anchors.verticalCenter: parent.verticalCenter
                        width: badgeText.implicitWidth + 10
                        height: badgeText.implicitHeight + 2
                        radius: height / 2
                        color: Qt.rgba(1, 1, 1, chip.isExpanded ? 0.14 : 0.08)
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: chip.modelData.count
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(9.5)
                            font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, chip.isExpanded ? 0.78 : 0.5)
                        }
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.down"
                        size: 7
                        color: Qt.rgba(1, 1, 1, chip.isExpanded ? 0.6 : 0.3)
                        rotation: chip.isExpanded ? 180 : 0
                        Behavior on rotation {
                            enabled: !AccessibilitySettings.reduceMotion
                            NumberAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] }
                        }
                    }
                }
            }
        }
    }

    Row {
        objectName: "spellingLine"
        visible: root.corrections.length > 0
        spacing: 5
        Accessible.role: Accessible.StaticText
        Accessible.name: root.row && root.row.spellingLabel ? root.row.spellingLabel : ""
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "wand.and.sparkles"
            size: 9.5
            color: Qt.rgba(1.0, 0.82, 0.45, 0.75)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Searched"
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: Qt.rgba(1, 1, 1, 0.38)
        }
        Repeater {
            model: root.corrections
            delegate: Row {
                required property var modelData
                required property int index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                spacing: 4
                Text {
                    text: modelData.meant
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.78)
                }
                Text {
                    text: modelData.typed
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.strikeout: true
                    color: Qt.rgba(1, 1, 1, 0.32)
                }
                Text {
                    objectName: "correctionSeparator"
                    visible: index < root.corrections.length - 1
                    text: "·"
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    color: Qt.rgba(1, 1, 1, 0.25)
                }
            }
        }
    }

    Loader {
        objectName: "contextPanelHost"
        width: root.width
        active: root.expandedContext !== null
        visible: active
        sourceComponent: TurnContextPanel {
            width: root.width
            context: root.expandedContext
            opacity: 0
            scale: AccessibilitySettings.reduceMotion ? 1 : 0.98
            transformOrigin: Item.Top
            Component.onCompleted: { opacity = 1; scale = 1 }
            Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
            Behavior on scale { NumberAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] } }
        }
    }
}
