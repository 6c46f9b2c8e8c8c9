// Every user-defaults key of the application. Keys with a default are typed SettingsKey values and
// read through Settings::value; the others hold store state or optional values and are plain names
// whose absence means "none".
#pragma once

#include "base/settings/SettingsKey.h"

#include <QString>
#include <QStringList>

namespace SettingsKeys {

using namespace Qt::StringLiterals;

// Assistant behaviour.
inline const SettingsKey<bool> webSearchAlwaysOn{u"webSearchAlwaysOn"_s, true};
/// Kept sealed with the connection records (ConnectionRecords), not in the settings file.
inline const SettingsKey<QString> customInstructions{u"customInstructions"_s, QString()};
inline const SettingsKey<bool> screenContextEnabled{u"screenContextEnabled"_s, false};
inline const SettingsKey<bool> screenshotVisionEnabled{u"screenshotVisionEnabled"_s, false};
inline const SettingsKey<bool> intentDetectionEnabled{u"intentDetectionEnabled"_s, true};
inline const SettingsKey<bool> planFollowUpsAfterCalls{u"planFollowUpsAfterCalls"_s, true};
inline const SettingsKey<bool> secondBrainEnabled{u"secondBrainEnabled"_s, true};
inline const SettingsKey<bool> intelligenceTasteEnabled{u"intelligenceTasteEnabled"_s, true};
inline const SettingsKey<bool> openAIToolReasoning{u"openAIToolReasoning"_s, false};

// Desktop surfaces and appearance.
inline const SettingsKey<bool> quorvelBubbleEnabled{u"quorvelBubbleEnabled"_s, true};
inline const SettingsKey<bool> clipboardHistoryEnabled{u"clipboardHistoryEnabled"_s, true};
inline const SettingsKey<bool> hideFromScreenShare{u"hideFromScreenShare"_s, false};
inline const SettingsKey<double> windowOpacity{u"windowOpacity"_s, 1.0};
inline const SettingsKey<QString> searchBarSize{u"searchBarSize"_s, u"standard"_s};
inline const SettingsKey<bool> edgeDockScheduleEnabled{u"edgeDockScheduleEnabled"_s, true};
inline const SettingsKey<bool> edgeDockTodosEnabled{u"edgeDockTodosEnabled"_s, true};
inline const SettingsKey<QString> edgeDockAccent{u"edgeDockAccent"_s, u"amber"_s};
inline const SettingsKey<bool> edgeDockFinishedCollapsed{u"edgeDockFinishedCollapsed"_s, false};
inline const SettingsKey<bool> screenTextSoundEnabled{u"screenTextSoundEnabled"_s, true};

// Dictation and on-device models.
inline const SettingsKey<QString> dictationHotkey{u"dictationHotkey"_s, u"fn"_s};
inline const SettingsKey<bool> dictationSmartCleanup{u"dictationSmartCleanup"_s, false};
inline const SettingsKey<bool> dictationAskModeEnabled{u"dictationAskModeEnabled"_s, false};
inline const SettingsKey<bool> localDictationInstalled{u"localDictationInstalled"_s, false};
inline const SettingsKey<bool> localLLMInstalled{u"localLLMInstalled"_s, false};
/// Empty: the tier is chosen from the machine's memory.
inline const SettingsKey<QString> localLLMTier{u"localLLMTier"_s, QString()};
inline const SettingsKey<double> memoryLimitMB{u"memoryLimitMB"_s, 128.0};

// Vault.
inline const QString obsidianVaultPath = u"obsidianVaultPath"_s;
inline const SettingsKey<bool> obsidianRecallEnabled{u"obsidianRecallEnabled"_s, true};
inline const SettingsKey<bool> obsidianAutoSaveTakeaways{u"obsidianAutoSaveTakeaways"_s, false};
inline const SettingsKey<QString> obsidianNoteDestination{u"obsidianNoteDestination"_s, u"auto"_s};
/// Vault note with the user's filing instructions; empty: none.
inline const SettingsKey<QString> obsidianRouterNotePath{u"obsidianRouterNotePath"_s, QString()};
inline const QString obsidianRecentNoteDestinations = u"obsidianRecentNoteDestinations"_s;
/// Followed by ":" and the vault path (Settings::suffixedKey).
inline const QString obsidianParserVersion = u"obsidianParserVersion"_s;

// Local mail: the Maildir root ("~" allowed); absent: the first of ~/Maildir, ~/Mail, ~/.mail.
inline const QString localMailRoot = u"localMailRoot"_s;

// Hot keys and life cycle. Key codes and modifier masks keep the stored numbering of the
// original platform; the hot-key layer translates them.
inline const SettingsKey<QString> hotkeyPreset{u"hotkeyPreset"_s, u"ctrl-space"_s};
inline const QString customHotkeyCode = u"customHotkeyCode"_s;
inline const QString customHotkeyModifiers = u"customHotkeyModifiers"_s;
inline const SettingsKey<int> resumeHotkeyCode{u"resumeHotkeyCode"_s, 49};
inline const SettingsKey<int> resumeHotkeyModifiers{u"resumeHotkeyModifiers"_s, 6144};
inline const SettingsKey<int> zuzHotkeyCode{u"zuzHotkeyCode"_s, 6};
inline const SettingsKey<int> zuzHotkeyModifiers{u"zuzHotkeyModifiers"_s, 6144};
inline const SettingsKey<int> screenTextHotkeyCode{u"screenTextHotkeyCode"_s, 19};
inline const SettingsKey<int> screenTextHotkeyModifiers{u"screenTextHotkeyModifiers"_s, 768};
inline const SettingsKey<bool> hasCompletedOnboarding{u"hasCompletedOnboarding"_s, false};
inline const SettingsKey<bool> hasSeenPermissionSetup{u"hasSeenPermissionSetup"_s, false};
inline const SettingsKey<bool> declinedMoveToApplications{u"declinedMoveToApplications"_s, false};
inline const QString savedChatPanelFrame = u"pravel.savedChatPanelFrame"_s;
inline const QString savedSpotlightAnchor = u"pravel.savedSpotlightAnchor"_s;
/// The settings window's frame: "x y width height" in screen pixels.
inline const QString settingsWindowFrame = u"QuorvelSettingsWindow"_s;

// Connection details kept for display and scan configuration.
/// Empty: GitHub is not connected. Kept sealed with the connection records.
inline const SettingsKey<QString> githubLogin{u"githubLogin"_s, QString()};
/// Empty: "Developer" in the home folder.
inline const SettingsKey<QString> githubCloneDirectory{u"githubCloneDirectory"_s, QString()};
/// Absent reads as the empty list; clearing removes the key.
inline const SettingsKey<QStringList> githubExtraScanRoots{u"githubExtraScanRoots"_s, QStringList()};
// The names of the connection records, kept in their sealed file (older versions kept them here).
inline const QString linearOrganizationName = u"linearOrganizationName"_s;
inline const QString linearUserName = u"linearUserName"_s;
inline const QString linearUserID = u"linearUserID"_s;
inline const QString linearURLKey = u"linearURLKey"_s;
inline const QString notionIntegrationName = u"notionIntegrationName"_s;
inline const QString notionWorkspaceName = u"notionWorkspaceName"_s;
inline const QString slackUserID = u"slackUserID"_s;
inline const QString slackUserName = u"slackUserName"_s;
inline const QString slackTeamName = u"slackTeamName"_s;
inline const QString granolaMCPToolDefinitions = u"granolaMCPToolDefinitions"_s;
inline const SettingsKey<bool> granolaOAuthValidated{u"granolaOAuthValidated"_s, false};

// State kept by the stores.
inline const QString quorvelDeviceID = u"quorvelDeviceID"_s;
inline const QString clientToolCeilingSpecs = u"clientToolCeilingSpecs"_s;
inline const QString clientToolCeilingTierRecordedAt = u"clientToolCeilingTierRecordedAt"_s;
inline const QString pendingCloudDeletions = u"ConversationStore.pendingCloudDeletions"_s;
inline const QString quorvelActionLedger = u"quorvelActionLedger"_s;
inline const SettingsKey<bool> secondBrainBackfilled{u"secondBrainBackfilled"_s, false};
/// The user's lists (skills, Zuz Links, floating windows), kept sealed with the connection records.
inline const QString userSkills = u"userSkills"_s;
inline const SettingsKey<bool> userSkillsSeeded{u"userSkillsSeeded"_s, false};
inline const QString copilotWindows = u"copilotWindows"_s;
inline const QString userVovazudive = u"userVovazudive"_s;
/// Followed directly by a command's raw name ("commandShortcut_clipboard").
inline const QString commandShortcutPrefix = u"commandShortcut_"_s;
inline const QString githubPushStateCache = u"githubPushStateCache"_s;
inline const QString prLastUsedRepoByApp = u"prLastUsedRepoByApp"_s;
inline const QString workDockGitHubRepo = u"workDockGitHubRepo"_s;
inline const QString workDockGitHubKind = u"workDockGitHubKind"_s;
inline const QString githubLocalRepoPaths = u"githubLocalRepoPaths"_s;
inline const QString workDockLinearScope = u"workDockLinearScope"_s;
inline const QString workDockLinearAssignee = u"workDockLinearAssignee"_s;
inline const SettingsKey<bool> workspaceOrganizerEnabled{u"workspaceOrganizerEnabled"_s, false};
inline const SettingsKey<bool> workspaceMemoryMigrationCompleted{u"workspaceMemoryMigrationCompleted"_s, false};
inline const QString activeProjectID = u"activeProjectID"_s;
/// Followed by ":" and the account identifier (Settings::perAccountKey).
inline const QString quorvelTodoNotes = u"quorvelTodoNotes"_s;
inline const QString releaseReadinessLastRepo = u"releaseReadinessLastRepo"_s;
inline const SettingsKey<bool> betaTelemetryEnabled{u"betaTelemetryEnabled"_s, false};
/// Seconds since 1970 (a double); 0 or absent: not started.
inline const QString betaTelemetryStartedAt = u"betaTelemetryStartedAt"_s;
inline const SettingsKey<bool> agentHooksRemoved{u"agentHooksRemoved"_s, false};

} // namespace SettingsKeys
