// Texts of the settings window that depend on its state: search summaries, the version line,
// the integrations count, the memory confirmation and the on-device models card.
#pragma once

#include "models/local/LocalLLMTier.h"

#include <QString>

#include <optional>

namespace SettingsTexts {

/// "2 results for “git” · Return opens the first"; "Nothing matches “zz”" for none. The query as typed.
[[nodiscard]] QString searchSummary(int count, const QString &query);
/// "No settings match “…”".
[[nodiscard]] QString noResultsTitle(const QString &query);
/// "Version " + version + " (" + build + ")"; empty values read "1.0" and "1".
[[nodiscard]] QString versionText(const QString &version, const QString &build);
/// "None connected", "1 connected", "N connected".
[[nodiscard]] QString connectedServiceCount(int count);
/// The clear-memories confirmation for `count` memories ("thing" for exactly one).
[[nodiscard]] QString clearMemoriesMessage(int count);
/// The account card's name: display name, else e-mail, else "Your account".
[[nodiscard]] QString accountName(const QString &displayName, const QString &email);

/// The wipe's partial-failure line.
[[nodiscard]] QString wipePartialFailure();
/// The failure shown when the keyring would not take a key.
[[nodiscard]] QString keySaveFailure();
/// The help line of a provider whose key the user's team shares.
[[nodiscard]] QString teamKeyHelp();

} // namespace SettingsTexts

namespace OnDeviceModels {

/// The download size the card states, in GB (1.75, 2.3, 4.6).
[[nodiscard]] double downloadSizeGB(LocalLLMTier tier);
/// The tier named by the override, else the automatic tier for the memory.
[[nodiscard]] LocalLLMTier effectiveTier(const QString &tierOverride, double memoryBytes);
/// The note under the model size picker.
[[nodiscard]] QString tierNote(const QString &tierOverride, double memoryBytes);
/// The background model row's description while it is not installed ("… About 2.3 GB …").
[[nodiscard]] QString llmOfferText(LocalLLMTier tier);
/// The background model row's description while it is installed.
[[nodiscard]] QString llmInstalledText(LocalLLMTier tier);
/// The whole percent of a fraction, truncated ("99%" for 0.999).
[[nodiscard]] QString percentText(double fraction);
/// The dictation row's descriptions.
[[nodiscard]] QString dictationInstalledText();
[[nodiscard]] QString dictationOfferText();
/// Whether the model size section shows.
[[nodiscard]] bool showsTierSection(bool llmInstalled, const QString &tierOverride);

} // namespace OnDeviceModels
