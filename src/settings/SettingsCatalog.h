// The settings window's two vocabularies (sections in the sidebar, cards on a section's page) and
// its fixed search index with the ranking of a typed query.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// @brief A section of the settings window's sidebar, in sidebar order.
enum class SettingsSection { account, ai, integrations, screen, desktop, launchers, shortcuts, general };

/// @brief A card of the settings window, in declaration order.
enum class SettingsCard {
    account,
    team,
    betaProgram,
    dataPrivacy,
    apiKeys,
    webSearch,
    customInstructions,
    yourStyle,
    skills,
    dictation,
    onDeviceModels,
    integrations,
    vault,
    screenContext,
    memory,
    brain,
    magicBubble,
    edgeDocks,
    clipboardHistory,
    builtInCommands,
    zuzLinks,
    copilot,
    hotkeys,
    commands,
    appearance,
    performance,
    updates,
    feedback,
};

namespace SettingsSections {
/// Every section in sidebar order.
[[nodiscard]] const QList<SettingsSection> &all();
/// The case name ("account", "ai", ...).
[[nodiscard]] QString rawValue(SettingsSection section);
/// The section whose raw value equals the text exactly (case-sensitive).
[[nodiscard]] std::optional<SettingsSection> fromRawValue(const QString &text);
/// "Account", "AI", "Integrations", "Context", ...
[[nodiscard]] QString title(SettingsSection section);
/// The symbol beside the title in the sidebar.
[[nodiscard]] QString icon(SettingsSection section);
/// The line under the pane title; empty for the account section.
[[nodiscard]] QString subtitle(SettingsSection section);
} // namespace SettingsSections

namespace SettingsCards {
[[nodiscard]] const QList<SettingsCard> &all();
[[nodiscard]] QString rawValue(SettingsCard card);
/// The card whose raw value equals the text exactly (case-sensitive).
[[nodiscard]] std::optional<SettingsCard> fromRawValue(const QString &text);
[[nodiscard]] SettingsSection section(SettingsCard card);
/// The symbol shown beside the card's search results.
[[nodiscard]] QString icon(SettingsCard card);
/// The title of the card's header ("API Keys").
[[nodiscard]] QString title(SettingsCard card);
/// The fixed subtitle of the card's header; empty where the card has none or builds its own.
[[nodiscard]] QString subtitle(SettingsCard card);
/// The cards of a section's page in page order (the desktop page shows Edge Docks first).
[[nodiscard]] QList<SettingsCard> page(SettingsSection section);
} // namespace SettingsCards

/// @brief One searchable setting of the settings window.
struct SettingsSearchEntry {
    QString title;
    QString detail;
    SettingsCard card = SettingsCard::account;
    /// Lower-case texts the user might type for it.
    QStringList keywords;

    /// The card's raw value, "/" and the title ("integrations/GitHub").
    [[nodiscard]] QString id() const;

    friend bool operator==(const SettingsSearchEntry &, const SettingsSearchEntry &) = default;

    /// The fixed index of 53 entries, built once.
    [[nodiscard]] static const QList<SettingsSearchEntry> &all();

    /// The score of the entry for the lower-cased tokens; 0 when a token scores nothing.
    [[nodiscard]] int score(const QStringList &tokens) const;

    /// The entries matching every whitespace-separated word of the lower-cased query, best score
    /// first, equal scores by title; empty when the query holds no word or nothing matches.
    [[nodiscard]] static QList<SettingsSearchEntry> results(const QString &query);
};

namespace SettingsSearch {
/// The query lower-cased and split at white space, empty pieces dropped.
[[nodiscard]] QStringList tokens(const QString &query);
/// Maximal runs of letters and digits; everything else separates words.
[[nodiscard]] QStringList words(const QString &text);
} // namespace SettingsSearch
