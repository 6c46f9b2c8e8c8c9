// The suggested next action read from the user's screen, as the panel offers it under the bar.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

/// @brief One suggested next action; a plain value, compared field by field.
struct DetectedIntent {
    /// What the screen shows.
    enum class Kind { error, chat, email, meeting, code, document, form };
    /// Whether running the action changes anything before the user has seen it.
    enum class Consequence { safe, reviewFirst };

    Kind kind = Kind::document;
    /// The suggestion as shown to the user.
    QString label;
    /// The application the screen text came from; none when unknown.
    std::optional<QString> sourceApp;
    /// A secondary line; none for most kinds.
    std::optional<QString> detail;
    /// The short title of the action button.
    QString actionTitle;
    /// The symbol name of its icon.
    QString systemImage;
    Consequence consequence = Consequence::safe;
    /// The request, in the user's voice, that running the suggestion sends.
    QString prompt;

    friend bool operator==(const DetectedIntent &, const DetectedIntent &) = default;

    /// The identity: the kind's raw value, so two suggestions of one kind share it.
    [[nodiscard]] QString id() const { return rawValue(kind); }

    /// "error", "chat", "email", "meeting", "code", "document" or "form".
    [[nodiscard]] static QString rawValue(Kind kind);
    /// The kind of exactly one of the seven raw values (case matters); none for any other text.
    [[nodiscard]] static std::optional<Kind> kindFromRawValue(const QString &raw);
    /// Every kind, in declaration order.
    [[nodiscard]] static const QList<Kind> &allKinds();

    /// The standard suggestion of a kind: its label, action title, symbol and prompt; no source
    /// application, no detail, safe.
    [[nodiscard]] static DetectedIntent defaultIntent(Kind kind);
    /// A copy whose source application is `appName` trimmed, or none when that is blank.
    [[nodiscard]] DetectedIntent withSourceApp(const QString &appName) const;
};
