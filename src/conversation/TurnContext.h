// What one turn read from one source.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace QuerySpelling {
/// One spelling correction a search applied: the word as typed and the word searched instead.
struct Replacement {
    QString typed;
    QString meant;

    /// {"typed": ..., "meant": ...}.
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when a key is missing or not text.
    [[nodiscard]] static Replacement fromJson(const QJsonObject &object);
    friend bool operator==(const Replacement &, const Replacement &) = default;
};
} // namespace QuerySpelling

/// @brief What a turn read from one source, shown under the answer.
struct TurnContext {
    /// The sources a turn reads from, in this order.
    enum class Source { mail, calendar, slack, notion, granola, linear, github, notes, todos, memory };

    /// One thing a source read found.
    struct Item {
        QString id;
        QString title;
        std::optional<QString> detail;
        std::optional<QUrl> url;

        /// "id" and "title", and "detail" and "url" when present (the URL as its absolute string).
        [[nodiscard]] QJsonObject toJson() const;
        /// Throws JsonDecodeError when "id" or "title" is missing, or an optional key has another type.
        [[nodiscard]] static Item fromJson(const QJsonObject &object);
        friend bool operator==(const Item &, const Item &) = default;
    };

    Source source = Source::mail;
    /// Activity lines of the tools that ran against the source, first-run order, no duplicates.
    QStringList activities;
    /// What was found, first-seen order, unique by id.
    QList<Item> items;
    /// Spelling corrections the source's searches applied, unique by the pair.
    QList<QuerySpelling::Replacement> corrections;

    /// The case name of a source ("mail", "calendar", ...).
    [[nodiscard]] static QString rawValue(Source source);
    /// The source of a case name; none for any other text.
    [[nodiscard]] static std::optional<Source> sourceFromRawValue(const QString &raw);

    /// All four keys: "source", "activities", "items", "corrections".
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when a key is missing or malformed or the source is unknown.
    [[nodiscard]] static TurnContext fromJson(const QJsonObject &object);
    friend bool operator==(const TurnContext &, const TurnContext &) = default;

    /// The source a model tool reads (exact, case-sensitive names); none for writes, memory changes,
    /// document and organizer tools and unknown names.
    [[nodiscard]] static std::optional<Source> sourceForTool(const QString &toolName);
};
