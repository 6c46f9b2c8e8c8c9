// What the workspace card and its editor sheet show and how the sheet's texts become a workspace.
#pragma once

#include "organizer/Workspace.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace WorkspaceCardLogic {

/// "Needs a vault", "Off", or the count and " workspace(s)".
[[nodiscard]] QString subtitle(bool vaultConnected, bool organizerEnabled, qsizetype count);
/// The row description: folder or "vault root", "default", rules, "on-device only", blocked apps,
/// "separate vault", joined with " · ".
[[nodiscard]] QString summary(const Workspace &workspace);
/// The Inbox row's description for `waiting` items.
[[nodiscard]] QString inboxSummary(qsizetype waiting);
/// "Review <n>" or "Open".
[[nodiscard]] QString inboxButton(qsizetype waiting);
/// The workspace "Add Workspace…" starts with.
[[nodiscard]] Workspace newWorkspace(qsizetype existing);

/// The sheet's texts, as filled when it is shown.
struct EditorTexts {
    QString allowedApps;
    QString blockedApps;
    QString blockedDomains;
    QString vaultPath;
};
[[nodiscard]] EditorTexts texts(const Workspace &workspace);
/// Split at ",", pieces trimmed of spaces and tabs, empty ones dropped; order, case and repeats kept.
[[nodiscard]] QStringList parseList(const QString &text);
/// The workspace Save hands on: lists from the texts (both block lists merged into the privacy
/// one), the vault path trimmed (none when blank), rules with blank values dropped.
[[nodiscard]] Workspace saved(Workspace workspace, const EditorTexts &texts);
/// The threshold as a whole percentage, truncated: "72%".
[[nodiscard]] QString thresholdText(double threshold);
/// The sheet's title: the name as typed, or "Workspace".
[[nodiscard]] QString title(const QString &name);
/// "Notes go into " [folder "/"] "Projects, People, Decisions, and so on. Off files everything flat."
[[nodiscard]] QString filingHelp(const QString &folder);

} // namespace WorkspaceCardLogic
