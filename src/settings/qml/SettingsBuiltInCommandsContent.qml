import QtQuick
import QtQuick.Layouts
import Quorvel

// The Commands & Mentions card: the built-in slash commands on offer and the nine mention sources.
ColumnLayout {
    id: root

    required property SettingsView model
    readonly property var cards: model.launcherCards

    spacing: 14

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

    GroupHeading { title: qsTr("Slash commands"); caption: qsTr("Type / to see these in the panel") }
    Repeater {
        model: root.cards.commandRows
        delegate: SettingsLauncherRow {
            required property var modelData
            objectName: "command-" + modelData.typed
            symbol: modelData.symbol
            name: modelData.typed
            description: modelData.description
        }
    }
    Text {
        Layout.fillWidth: true
        text: qsTr("The list follows your setup: “/recall” and “/note” join it once an Obsidian vault or a Notion workspace is connected.")
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
    GlassInnerDivider { Layout.fillWidth: true }
    GroupHeading { title: qsTr("Mentions"); caption: qsTr("Name a service inside an ordinary sentence") }
    Repeater {
        model: root.cards.mentionRows
        delegate: SettingsLauncherRow {
            required property var modelData
            objectName: "mention-" + modelData.token
            opacity: modelData.available ? 1 : 0.6
            symbol: modelData.symbol
            name: modelData.token
            description: modelData.description
            GlassSecondaryButton {
                objectName: "mentionConnect-" + modelData.token
                visible: !modelData.available
                text: qsTr("Connect…")
                onClicked: root.cards.connectMention()
            }
        }
    }
}
