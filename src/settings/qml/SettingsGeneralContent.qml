import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The bodies of the Appearance, Performance and Updates cards (`kind` picks one).
ColumnLayout {
    id: root

    required property SettingsView model
    property string kind
    readonly property var cards: model.preferenceCards

    spacing: 8

    component HelpText: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: Theme.textTertiary
        lineHeight: 1.5
        wrapMode: Text.Wrap
    }

    // Appearance.
    ColumnLayout {
        Layout.fillWidth: true
        visible: root.kind === "appearance"
        spacing: 8
        SettingsValueRow { title: qsTr("Search bar size"); value: root.cards.searchBarWidthText }
        SettingsSegmentedChooser {
            objectName: "searchBarSizeChooser"
            Layout.fillWidth: true
            choices: root.model.searchBarSizeChoices
            current: root.model.searchBarSizeRaw
            onChosen: raw => root.model.setSearchBarSize(raw)
        }
        HelpText { text: qsTr("Choose how wide the Quorvel search bar opens. Applies the next time you open it.") }
        SettingsValueRow {
            Layout.topMargin: 10
            title: qsTr("Window transparency")
            value: root.cards.windowOpacityText
        }
        GlassSlider {
            objectName: "opacitySlider"
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            from: 0.3
            to: 1.0
            stepSize: 0.05
            snapMode: Slider.SnapAlways
            value: root.cards.windowOpacity
            onMoved: root.cards.windowOpacity = value
        }
        HelpText { text: qsTr("Lower values make the Quorvel window more see-through.") }
    }

    // Performance.
    ColumnLayout {
        Layout.fillWidth: true
        visible: root.kind === "performance"
        spacing: 8
        SettingsValueRow { title: qsTr("Memory limit"); value: root.cards.memoryLimitText }
        GlassSlider {
            objectName: "memorySlider"
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            from: 64
            to: 512
            stepSize: 16
            snapMode: Slider.SnapAlways
            value: root.cards.memoryLimitMB
            onMoved: root.cards.memoryLimitMB = value
        }
        HelpText { text: qsTr("Higher values keep more conversation context but use more system resources.") }
    }

    // Updates.
    ColumnLayout {
        Layout.fillWidth: true
        visible: root.kind === "updates"
        spacing: 10
        Text {
            objectName: "updateStatus"
            Layout.fillWidth: true
            text: root.cards.updateStatusText
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: root.cards.updateStatusProminent ? Theme.textSecondary : Theme.textTertiary
            wrapMode: Text.Wrap
        }
        GlassSecondaryButton {
            visible: !root.cards.updateButtonPrimary
            text: root.cards.updateButtonTitle
            enabled: root.cards.updateButtonEnabled
            onClicked: root.cards.checkForUpdates()
        }
        GlassPrimaryButton {
            visible: root.cards.updateButtonPrimary
            text: root.cards.updateButtonTitle
            onClicked: root.cards.checkForUpdates()
        }
    }
}
