import QtQuick
import QtQuick.Layouts
import Quorvel

// The still illustration of the sign-in panel: a mock document window with an assistant card in
// its lower right corner. `compact` picks the smaller measures; `fixedHeight` (> 0) fixes the height.
Item {
    id: root

    property bool compact: true
    property real fixedHeight: 0
    readonly property real stageRadius: compact ? 18 : 22
    readonly property real cardInset: compact ? 14 : 22
    readonly property real cardWidth: compact ? 265 : 320
    readonly property real queryRowHeight: compact ? 36 : 40
    readonly property real sidebarWidth: compact ? 90 : 118
    readonly property real documentPadding: compact ? 16 : 22
    readonly property real titleSize: compact ? 13 : 15
    readonly property real querySize: compact ? 11.5 : 12.5
    readonly property real answerSize: compact ? 10.5 : 11.5
    readonly property var documentLines: compact ? [[180, 0.13], [210, 0.10], [150, 0.10], [190, 0.10]]
                                                 : [[240, 0.13], [270, 0.10], [225, 0.10], [255, 0.10]]

    implicitHeight: fixedHeight > 0 ? fixedHeight : (compact ? 260 : 330)
    implicitWidth: 400
    Accessible.ignored: true

    DropShadow {
        anchors.fill: stage
        radius: root.stageRadius
        blur: 24
        offsetY: 14
        strength: 0.34
    }
    Item {
        id: stage
        anchors.fill: parent
        clip: true
        GlassShape {
            anchors.fill: parent
            radius: root.stageRadius
            color: Qt.rgba(9 / 255, 10 / 255, 13 / 255, 0.92)
        }
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 1
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 30
                color: Qt.rgba(1, 1, 1, 0.035)
                // A plain title bar: the title, then minimise, maximise and close drawn as line glyphs.
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 13
                    anchors.rightMargin: 13
                    spacing: 14
                    Text {
                        text: "Quarterly planning"
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(9.5)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.30)
                    }
                    Item { Layout.fillWidth: true }
                    Item {
                        implicitWidth: 8; implicitHeight: 8
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width; height: 1
                            color: Qt.rgba(1, 1, 1, 0.34)
                        }
                    }
                    Rectangle {
                        implicitWidth: 8; implicitHeight: 8
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.34)
                    }
                    Item {
                        implicitWidth: 8; implicitHeight: 8
                        Repeater {
                            model: [45, -45]
                            Rectangle {
                                required property real modelData
                                anchors.centerIn: parent
                                width: 10.5; height: 1
                                rotation: modelData
                                antialiasing: true
                                color: Qt.rgba(1, 1, 1, 0.34)
                            }
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
                Rectangle {
                    Layout.fillHeight: true
                    implicitWidth: root.sidebarWidth
                    color: Qt.rgba(1, 1, 1, 0.018)
                    Column {
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 13
                        DemoLine { width: 42; lineOpacity: 0.18 }
                        DemoLine { width: 58; lineOpacity: 0.12 }
                        DemoLine { width: 36; lineOpacity: 0.12 }
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Column {
                        anchors.fill: parent
                        anchors.margins: root.documentPadding
                        spacing: 10
                        Text {
                            text: "Where the launch plan stands"
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(root.titleSize)
                            font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, 0.33)
                        }
                        Repeater {
                            model: root.documentLines
                            DemoLine {
                                required property var modelData
                                width: modelData[0]
                                lineOpacity: modelData[1]
                            }
                        }
                    }
                }
            }
        }
        // The assistant card, resting in the bottom trailing corner.
        Item {
            id: card
            width: root.cardWidth
            height: cardColumn.implicitHeight
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: root.cardInset
            DropShadow {
                anchors.fill: parent
                radius: 13
                blur: 16
                offsetY: 8
                strength: 0.44
            }
            GlassShape {
                anchors.fill: parent
                radius: 13
                color: Qt.rgba(28 / 255, 29 / 255, 36 / 255, 0.94)
            }
            ColumnLayout {
                id: cardColumn
                width: parent.width
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 13
                    Layout.rightMargin: 13
                    Layout.preferredHeight: root.queryRowHeight
                    spacing: 8
                    Image {
                        source: "account/qml/assets/QuorvelLogo.svg"
                        sourceSize: Qt.size(24, 24)
                        Layout.preferredWidth: 12
                        Layout.preferredHeight: 12
                        opacity: 0.74
                    }
                    Text {
                        text: "Summarize the decision"
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(root.querySize)
                        font.weight: Font.Medium
                        color: Qt.rgba(1, 1, 1, 0.86)
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: "↵"
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(10)
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.34)
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.07) }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.margins: 13
                    spacing: 7
                    RowLayout {
                        spacing: 6
                        Rectangle {
                            implicitWidth: 5; implicitHeight: 5; radius: 2.5
                            color: Qt.rgba(50 / 255, 215 / 255, 75 / 255, 0.72)
                        }
                        Text {
                            text: "READING THIS WINDOW"
                            font.family: Theme.fontFamily
                            font.pointSize: Theme.textSize(8.5)
                            font.weight: Font.Bold
                            font.letterSpacing: 0.8
                            color: Qt.rgba(1, 1, 1, 0.34)
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "The team agreed to move the launch one week and keep the beta invite-only."
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(root.answerSize)
                        color: Qt.rgba(1, 1, 1, 0.72)
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Math.ceil(root.answerSize * 1.21) + 2
                    }
                }
            }
            GlassShape {
                anchors.fill: parent
                radius: 13
                ringWidth: 1
                color: Qt.rgba(1, 1, 1, 0.13)
            }
        }
    }
    GlassShape {
        anchors.fill: parent
        radius: root.stageRadius
        ringWidth: 1
        color: Qt.rgba(1, 1, 1, 0.10)
    }
}
