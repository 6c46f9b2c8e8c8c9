import QtQuick
import QtQuick.Layouts
import Quorvel

// One card of a settings page: its content, the highlight ring while the window highlights it,
// and the staggered entrance by its index on the page.
Item {
    id: root

    required property SettingsView model
    property string card
    property int index: 0
    property string icon
    property string title
    property string subtitle
    readonly property bool highlighted: model.highlightedCard === card
    readonly property Item content: loader.item

    function anchorItem(name) {
        return content && content.anchorItem ? content.anchorItem(name) : null;
    }

    objectName: "card-" + card
    implicitHeight: appear.implicitHeight

    GlassAppear {
        id: appear
        width: root.width
        index: root.index
        Loader {
            id: loader
            width: root.width
            sourceComponent: {
                switch (root.card) {
                case "account": return accountCard;
                case "dataPrivacy": return privacyCard;
                case "apiKeys": return apiKeysCard;
                case "onDeviceModels": return onDeviceCard;
                case "integrations": return integrationsCard;
                case "hotkeys": return hotkeysCard;
                case "commands": return commandsCard;
                case "dictation": return dictationCard;
                case "appearance": return appearanceCard;
                case "memory": return memoryCard;
                case "betaProgram": return betaProgramCard;
                case "team": return teamCard;
                default: return plainCard;
                }
            }
        }
    }

    // The highlight ring: a white hairline and glow that fade in and out.
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: "transparent"
        border.width: 1.5
        border.color: Qt.rgba(1, 1, 1, 0.40)
        opacity: root.highlighted ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            radius: 22
            color: "transparent"
            border.width: 4
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }
    }

    Component {
        id: plainCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
        }
    }
    Component {
        id: accountCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsAccountContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: privacyCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsPrivacyContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: apiKeysCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsApiKeysContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: onDeviceCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsOnDeviceModelsContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: integrationsCard
        SettingsIntegrationsCard { model: root.model }
    }
    Component {
        id: hotkeysCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsHotkeysContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: commandsCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsCommandsContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: dictationCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsSegmentedChooser {
                objectName: "dictationKeyChooser"
                Layout.fillWidth: true
                choices: root.model.dictationKeyChoices
                current: root.model.dictationHotkeyRaw
                onChosen: raw => root.model.setDictationHotkey(raw)
            }
        }
    }
    Component {
        id: teamCard
        SettingsTeamCard { model: root.model }
    }
    Component {
        id: betaProgramCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsBetaProgramContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: memoryCard
        SettingsMemoryCard { model: root.model }
    }
    Component {
        id: appearanceCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsSegmentedChooser {
                objectName: "searchBarSizeChooser"
                Layout.fillWidth: true
                choices: root.model.searchBarSizeChoices
                current: root.model.searchBarSizeRaw
                onChosen: raw => root.model.setSearchBarSize(raw)
            }
        }
    }
}
