// One-time removal of what the retired agent bridge left behind: its hook commands in the coding
// agents' settings files, its scripts and state files, and its two preferences.
#pragma once

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class Settings;

namespace RetiredAgentHooks {

/// The markers in a hook command that make it the bridge's.
inline constexpr const char *markers[] = { "quorvel-agent-event", "quorvel-permission-request" };

/// Once per installation ("agentHooksRemoved"): removes the retired preferences at once and starts
/// the file work on a background thread, which writes the marker when it ends. Returns that work
/// (a finished future when there is nothing to do).
QFuture<void> removeRetiredAgentHooks(Settings &settings);
/// The same over explicit folders (tests).
QFuture<void> removeRetiredAgentHooks(Settings &settings, QString homeFolder, QString supportFolder);

/// Cleans one agent settings file under `homeFolder`. A file that is missing, empty or not a JSON
/// object is left untouched; a file without the bridge's hooks is not rewritten. Writes atomically.
void stripAgentHooks(const QString &homeFolder, const QString &relativePath, bool deleteWhenEmpty);
[[nodiscard]] QJsonObject cleanedHookSettings(QJsonObject settings);
[[nodiscard]] QJsonArray cleanedHookGroups(const QJsonArray &groups);
/// Removes the bridge's scripts and state files from the support folder; failures are ignored.
void removeAgentBridgeFiles(const QString &supportFolder);

} // namespace RetiredAgentHooks
