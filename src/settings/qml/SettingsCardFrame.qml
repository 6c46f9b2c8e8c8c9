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
                case "feedback": return feedbackCard;
                case "magicBubble": return magicBubbleCard;
                case "clipboardHistory": return clipboardHistoryCard;
                case "vault": return vaultCard;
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
            GlassRow {
                Layout.fillWidth: true
                Layout.minimumHeight: 38
                title: qsTr("Ask by dictation")
                description: qsTr("Hold your dictation key from anywhere to open Quorvel and speak a question. Release the key to transcribe and ask automatically. With this off, the key only dictates while the Quorvel panel is already open.")
                Switch {
                    objectName: "dictationAskSwitch"
                    checked: root.model.desktopCards.dictationAskMode
                    onToggled: root.model.desktopCards.dictationAskMode = checked
                }
            }
            Text {
                text: qsTr("Dictation key")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                color: Theme.textPrimary
            }
            SettingsSegmentedChooser {
                objectName: "dictationKeyChooser"
                Layout.fillWidth: true
                choices: root.model.dictationKeyChoices
                current: root.model.dictationHotkeyRaw
                onChosen: raw => root.model.setDictationHotkey(raw)
            }
            Text {
                Layout.fillWidth: true
                text: root.model.desktopCards.dictationKeyHelp
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11.5)
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
            GlassRow {
                Layout.fillWidth: true
                Layout.minimumHeight: 38
                title: qsTr("Smart cleanup")
                description: qsTr("Hesitations (“um”, “uh”), repeated words, and crutch phrases the pause set off with commas (“… was, sort of, fine”) are always removed, for free. Turn this on to also run the transcript through a fast model for the judgement calls — hedges mid-sentence, false starts, run-ons. It runs on-device where on-device dictation is installed, and your text appears before it finishes, so it costs you no waiting.")
                Switch {
                    checked: root.model.desktopCards.dictationSmartCleanup
                    onToggled: root.model.desktopCards.dictationSmartCleanup = checked
                }
            }
        }
    }
    Component {
        id: magicBubbleCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            GlassRow {
                Layout.fillWidth: true
                Layout.minimumHeight: 38
                title: qsTr("Show magic bubble on selection")
                description: qsTr("When you highlight text in any app, a small bubble appears beside it with one-tap actions — Summarize, Explain, and Rewrite. Turn this off to stop the bubble from appearing.")
                Switch {
                    checked: root.model.desktopCards.bubbleEnabled
                    onToggled: root.model.desktopCards.bubbleEnabled = checked
                }
            }
        }
    }
    Component {
        id: clipboardHistoryCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            GlassRow {
                Layout.fillWidth: true
                Layout.minimumHeight: 38
                title: qsTr("Keep clipboard history")
                description: root.model.desktopCards.clipboardHelp
                Switch {
                    objectName: "clipboardSwitch"
                    checked: root.model.desktopCards.clipboardEnabled
                    onToggled: root.model.desktopCards.clipboardEnabled = checked
                }
            }
            GlassRow {
                Layout.fillWidth: true
                Layout.minimumHeight: 38
                title: qsTr("Clear history")
                description: root.model.desktopCards.clipboardCountText
                GlassPressableButton {
                    objectName: "clipboardClear"
                    enabled: root.model.desktopCards.canClearClipboard
                    onClicked: root.model.desktopCards.clearClipboardHistory()
                    contentItem: Text {
                        text: qsTr("Clear")
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(12)
                        font.weight: Font.Medium
                        color: Theme.textSecondary
                    }
                }
            }
        }
    }
    Component {
        id: feedbackCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsFeedbackContent { Layout.fillWidth: true; model: root.model }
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
        id: vaultCard
        SettingsVaultCard {}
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
