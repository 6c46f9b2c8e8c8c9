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
    // Cards are made after the window's first frame: they enter one after another from transparent,
    // so the first frame shows none of them. With reduce motion the first card shows at once, so it
    // is made with the window.
    readonly property bool loading: loader.status === Loader.Loading
    // The card above this one on the page, and whether the page has queued this card to be made.
    // A card shows only once it and every card above it are made: a card that shows is not pushed
    // down or drawn over by one made later above it, and a click lands where it looks.
    property Item above: null
    property bool queued: false
    readonly property bool made: loader.item !== null || loader.status === Loader.Error
    readonly property bool placed: made && (above === null || above.placed)

    function anchorItem(name) {
        return content && content.anchorItem ? content.anchorItem(name) : null;
    }

    // A card made in the background is made and completed a slice at a time. The rows of a
    // Repeater can then arrive in a column after the column is complete but while the layout around
    // it is not: the column marks itself out of date, the layout around it drops the notice, and
    // the column takes every later change as already pending, so it never places those rows (they
    // lie on top of each other at their own width, and the card is too short for them). Once the
    // whole card is made, each of its layouts is brought up to date, the innermost first.
    function settleLayouts(item) {
        const children = item.children;
        for (let i = 0; i < children.length; ++i)
            settleLayouts(children[i]);
        if (item instanceof Layout)
            item.ensurePolished();
    }

    objectName: "card-" + card
    implicitHeight: appear.implicitHeight

    GlassAppear {
        id: appear
        width: root.width
        index: root.index
        visible: root.placed
        Loader {
            id: loader
            width: root.width
            active: root.queued
            asynchronous: root.index >= 1 || !AccessibilitySettings.reduceMotion
            onLoaded: if (asynchronous) root.settleLayouts(item)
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
                case "brain": return brainCard;
                case "betaProgram": return betaProgramCard;
                case "team": return teamCard;
                case "feedback": return feedbackCard;
                case "magicBubble": return magicBubbleCard;
                case "clipboardHistory": return clipboardHistoryCard;
                case "builtInCommands": return builtInCommandsCard;
                case "zuzLinks": return zuzLinksCard;
                case "copilot": return copilotCard;
                case "skills": return skillsCard;
                case "screenContext": return appContextCard;
                case "edgeDocks": return edgeDocksCard;
                case "performance":
                case "updates": return generalCard;
                case "vault": return vaultCard;
                case "yourStyle": return yourStyleCard;
                case "webSearch": return webSearchCard;
                case "customInstructions": return customInstructionsCard;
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
                GlassSwitch {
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
                GlassSwitch {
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
                GlassSwitch {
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
                GlassSwitch {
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
        // The workspaces card sits directly under the vault card it refers to.
        ColumnLayout {
            spacing: 12
            SettingsVaultCard { Layout.fillWidth: true; notionPages: root.model.notionPages }
            WorkspaceSettingsCard { Layout.fillWidth: true; model: WorkspaceCardModel {} }
        }
    }
    Component {
        id: memoryCard
        SettingsMemoryCard { model: root.model }
    }
    Component {
        id: brainCard
        // The card over the shared second-brain store.
        BrainSettingsCard { model: BrainSettingsModel {} }
    }
    Component {
        id: appearanceCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsGeneralContent { Layout.fillWidth: true; model: root.model; kind: "appearance" }
        }
    }
    Component {
        id: generalCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.card === "updates" ? root.model.versionText : root.subtitle
            accessory: Rectangle {
                visible: root.card === "updates" && root.model.preferenceCards.showsUpdateBadge
                implicitWidth: badge.implicitWidth + 16
                implicitHeight: badge.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(1, 1, 1, 0.14)
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: qsTr("Update available")
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.90)
                }
            }
            SettingsGeneralContent { Layout.fillWidth: true; model: root.model; kind: root.card }
        }
    }
    Component {
        id: builtInCommandsCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: qsTr("What Quorvel answers to when you type / or @ in the search bar")
            SettingsBuiltInCommandsContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: zuzLinksCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.model.launcherCards.zuzLinksSubtitle
            SettingsLauncherListContent {
                Layout.fillWidth: true
                rows: root.model.launcherCards.zuzLinkRows
                form: root.model.launcherCards.zuzLinkForm
                symbol: "bolt.fill"
                emptyText: qsTr("No Zuz Links yet. Add one below, or save the page you're viewing with the “Add page to Zuz Links” hotkey (Settings ▸ Shortcuts). Fire any Zuz Link by typing /name in Quorvel.")
                namePlaceholder: qsTr("Name (e.g. Spotify)")
                detailPlaceholder: qsTr("Destination (e.g. open.spotify.com or spotify://)")
                editHelp: qsTr("Edit this Zuz Link")
                deleteHelp: qsTr("Delete this Zuz Link")
                onEditRequested: id => root.model.launcherCards.editZuzLink(id)
            }
        }
    }
    Component {
        id: copilotCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.model.launcherCards.copilotSubtitle
            SettingsLauncherListContent {
                Layout.fillWidth: true
                rows: root.model.launcherCards.copilotRows
                form: root.model.launcherCards.copilotForm
                symbol: "macwindow.on.rectangle"
                emptyText: qsTr("No Dedorav windows yet. Add a site below, then type its /name in Quorvel to float it over whatever you're doing — a lecture in the corner while you take notes, docs beside your editor. The window stays on top across every workspace and over fullscreen apps until you close it. Up to 3 can be open at once.")
                atLimit: root.model.launcherCards.copilotAtLimit
                limitText: qsTr("You've reached the 20 Dedorav window limit. Delete one to add another.")
                namePlaceholder: qsTr("Name (e.g. Lecture)")
                detailPlaceholder: qsTr("Web address (e.g. youtube.com)")
                playHelp: qsTr("Open this Dedorav window now")
                editHelp: qsTr("Edit this Dedorav window")
                deleteHelp: qsTr("Delete this Dedorav window")
                onEditRequested: id => root.model.launcherCards.editCopilotWindow(id)
                onPlayRequested: id => root.model.launcherCards.openCopilotWindowNow(id)
            }
        }
    }
    Component {
        id: skillsCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.model.launcherCards.skillsSubtitle
            SettingsLauncherListContent {
                Layout.fillWidth: true
                rows: root.model.launcherCards.skillRows
                form: root.model.launcherCards.skillForm
                emptyText: qsTr("No skills yet. Add one below, then invoke it by typing /name in Quorvel.")
                atLimit: root.model.launcherCards.skillsAtLimit
                limitText: qsTr("You've reached the 30-skill limit. Delete one to add another.")
                namePlaceholder: qsTr("Skill name (e.g. Humanize)")
                detailPlaceholder: qsTr("Instructions the AI should follow…")
                multilineDetail: true
                descriptionLines: 2
                editHelp: qsTr("Edit this skill")
                deleteHelp: qsTr("Delete this skill")
                onEditRequested: id => root.model.launcherCards.editSkill(id)
            }
        }
    }
    Component {
        id: yourStyleCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: qsTr("How Quorvel explains things to you. Same facts, presented your way.")
            SettingsYourStyleContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: appContextCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: qsTr("Choose what Quorvel can read and suggest")
            SettingsAppContextContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: webSearchCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsWebSearchContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: customInstructionsCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsCustomInstructionsContent { Layout.fillWidth: true; model: root.model }
        }
    }
    Component {
        id: edgeDocksCard
        GlassCard {
            icon: root.icon
            title: root.title
            subtitle: root.subtitle
            SettingsEdgeDocksContent { Layout.fillWidth: true; model: root.model }
        }
    }
}
