import QtQuick
import QtQuick.Layouts
import Quorvel

// The App Context card: what Quorvel may read from the screen and whether it offers suggestions.
ColumnLayout {
    id: root

    required property SettingsView model
    readonly property var cards: model.preferenceCards

    spacing: 10

    component GroupHeading: RowLayout {
        property string title
        property string caption
        spacing: 8
        Text {
            text: parent.title
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.55)
        }
        Text {
            Layout.fillWidth: true
            text: parent.caption
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: Qt.rgba(1, 1, 1, 0.28)
            elide: Text.ElideRight
        }
    }

    GroupHeading { title: qsTr("Reading"); caption: qsTr("Context attached to your next request") }
    SettingsPreferenceSwitchRow {
        objectName: "screenContextSwitch"
        title: qsTr("Read active app content")
        description: qsTr("Reads the full page in browsers and visible text in other apps.")
        checked: root.cards.screenContextEnabled
        onToggled: on => root.cards.screenContextEnabled = on
    }
    SettingsPreferenceSwitchRow {
        title: qsTr("Send screenshots to premium models")
        description: qsTr("Adds one frame for charts, images, diagrams, and layout. Withheld when a password or key is visible.")
        available: root.cards.screenContextEnabled
        checked: root.cards.screenshotVisionEnabled
        onToggled: on => root.cards.screenshotVisionEnabled = on
    }
    GroupHeading { title: qsTr("Assistance"); caption: qsTr("Nothing is sent until you choose it") }
    SettingsPreferenceSwitchRow {
        title: qsTr("Smart suggestions")
        description: qsTr("Shows a relevant draft, explanation, or summary beneath the search bar when Quorvel recognizes what you're viewing.")
        available: root.cards.screenContextEnabled
        checked: root.cards.intentDetectionEnabled
        onToggled: on => root.cards.intentDetectionEnabled = on
    }
}
