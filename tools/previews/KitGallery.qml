import QtQuick
import QtQuick.Layouts
import Quorvel

// Every piece of the glass kit on one page, for review.
Rectangle {
    color: Qt.rgba(46 / 255, 52 / 255, 64 / 255, 1)

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#3b4a6b" }
            GradientStop { position: 1; color: "#6b3b5a" }
        }
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 24
        columns: 2
        columnSpacing: 24
        rowSpacing: 24

        SpotlightLiquidGlassSurface {
            Layout.preferredWidth: 340
            Layout.preferredHeight: 120
            focused: true
            Column {
                x: 18
                y: 16
                spacing: 8
                AssistantActivityLabel { activity: "thinking" }
                AssistantActivityLabel { activity: "searchingWeb"; showsBackground: true }
                AssistantActivityLabel { activity: "usingTool"; toolStatus: "Reading your calendar…"; showsBackground: true }
            }
            BorderBeam {
                anchors.fill: parent
                active: true
                angle: 200
            }
        }
        LiquidGlassSurface {
            Layout.preferredWidth: 340
            Layout.preferredHeight: 120
            radius: 18
            Text {
                anchors.centerIn: parent
                text: "LiquidGlassSurface"
                color: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(Theme.bodySize)
            }
        }
        SpotlightFloatingGlassSurface {
            Layout.preferredWidth: 340
            Layout.preferredHeight: 120
            radius: 16
            Column {
                anchors.centerIn: parent
                spacing: 10
                GlassPrimaryButton { width: 220; text: "Primary" }
                Row {
                    spacing: 8
                    GlassSecondaryButton { text: "Secondary" }
                    GlassSecondaryButton { text: "Delete"; destructive: true }
                    GlassPrimaryButton { width: 80; text: "Off"; looksEnabled: false }
                }
            }
        }
        GlassCard {
            Layout.preferredWidth: 340
            icon: "brain"
            title: "Glass card"
            subtitle: "With a subtitle and a row"
            accessory: GlassPressableButton {
                contentItem: Symbol { name: "chevron.right"; size: 12; color: Theme.textSecondary }
            }
            GlassRow {
                Layout.fillWidth: true
                title: "Row title"
                description: "A long description that wraps onto a second line to show the row grows taller."
                GlassSecondaryButton { text: "Change" }
            }
            GlassInnerDivider { Layout.fillWidth: true }
            GlassField { Layout.fillWidth: true; placeholderText: "Glass field" }
        }
        Flow {
            Layout.preferredWidth: 340
            spacing: 10
            Repeater {
                model: ["circle.dashed", "checkmark.circle.fill", "exclamationmark.triangle.fill", "sparkles",
                        "magnifyingglass", "doc.on.doc", "lock.shield", "eye.slash", "arrow.right",
                        "not.a.symbol"]
                Symbol {
                    required property string modelData
                    name: modelData
                    size: 18
                }
            }
        }
        Grid {
            Layout.rowSpan: 2
            Layout.alignment: Qt.AlignTop
            columns: 2
            spacing: 8
            IntegrationButton { text: "Connect"; emphasis: "primary" }
            IntegrationButton { text: "Connect"; emphasis: "primary"; enabled: false }
            IntegrationButton { text: "Settings"; emphasis: "secondary" }
            IntegrationButton { text: "Settings"; emphasis: "secondary"; enabled: false }
            IntegrationButton { text: "Disconnect"; emphasis: "destructive" }
            IntegrationButton { text: "Disconnect"; emphasis: "destructive"; enabled: false }
            ApprovalButton { text: "Warning"; role: "warning" }
            Row {
                spacing: 8
                ApprovalButton { text: "Quiet"; role: "quiet" }
                ApprovalButton { text: "Compact"; role: "secondary"; compact: true }
            }
        }
        Column {
            spacing: 10
            Repeater {
                model: 3
                GlassAppear {
                    required property int index
                    index: index
                    width: 200
                    height: 24
                    Rectangle { width: 200; height: 24; radius: 6; color: Theme.controlFill }
                }
            }
        }
    }
}
