// The chips that say what the next message carries and under which accounts the assistant acts.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ContextHUD {

/// What the chips are made of; a missing or blank value gives no chip.
struct Inputs {
    std::optional<QString> screenAppName;
    bool fullDocumentCaptured = false;
    std::optional<QString> projectName;
    std::optional<QString> slackTeamName;
    /// Without the "@".
    std::optional<QString> githubLogin;
    std::optional<QString> vaultName;
    std::optional<QString> linearWorkspace;
    friend bool operator==(const Inputs &, const Inputs &) = default;
};

struct Chip {
    /// In display order.
    enum class Kind { window, project, slack, github, notes, linear };
    Kind kind = Kind::window;
    QString label;
    /// The tooltip sentence.
    QString detail;
    /// A symbol name of the icon table.
    QString symbol;

    /// The identity of a chip: the raw text of its kind.
    [[nodiscard]] QString id() const { return rawValue(kind); }
    [[nodiscard]] static QString rawValue(Kind kind);
    /// The kind of a raw text; none for any other text.
    [[nodiscard]] static std::optional<Kind> kindFromRawValue(const QString &raw);
    friend bool operator==(const Chip &, const Chip &) = default;
};

/// The chips of `inputs`, in kind order, one per present value (trimmed).
[[nodiscard]] QList<Chip> chips(const Inputs &inputs);

} // namespace ContextHUD
