// What a turn attached of the tool catalogs, what it left out, and how its reads went.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

/// @brief The per-turn record of tool catalogs and source reads, stored with the turn and shown
/// under the answer as a short note.
struct ToolAttribution {
    /// How the reads of one source went this turn; the flags only ever turn on.
    struct ReadResult {
        bool succeeded = false; ///< at least one read succeeded
        bool failed = false; ///< at least one read failed
        bool incomplete = false; ///< at least one read was cut short

        [[nodiscard]] QJsonObject toJson() const;
        /// Throws JsonDecodeError when a key is missing or not a flag.
        [[nodiscard]] static ReadResult fromJson(const QJsonObject &object);
        friend bool operator==(const ReadResult &, const ReadResult &) = default;
    };

    /// One tool catalog considered for the turn: its identifier and priority.
    struct Catalog {
        QString name;
        int priority = 0;
    };

    /// Display names of the integrations whose tools went with the turn.
    QStringList attached;
    /// Display names of integrations the turn cared about that were left out for lack of room.
    QStringList dropped;
    /// Whether catalogs had to be shortened.
    bool condensed = false;
    /// Per source label ("Slack", "Mail" ...), how its reads went.
    QMap<QString, ReadResult> reads;

    /// The record for a turn: attached = considered minus dropped; dropped keeps only catalogs of
    /// priority above 1; no reads yet.
    [[nodiscard]] static ToolAttribution fromBudget(
        const QList<Catalog> &considered, const QStringList &droppedNames, bool condensed);

    /// Notes one read of the source.
    void recordRead(const QString &label, bool succeeded, bool incomplete);

    /// The note under the answer: unavailable and incomplete sources, then the budget sentence; none
    /// when there is nothing to say.
    [[nodiscard]] std::optional<QString> summaryText() const;
    /// The sentence about catalogs left out or shortened, or none.
    [[nodiscard]] static std::optional<QString> budgetNote(
        const QStringList &attached, const QStringList &dropped, bool condensed);

    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when any of the four keys is missing or malformed.
    [[nodiscard]] static ToolAttribution fromJson(const QJsonObject &object);

    friend bool operator==(const ToolAttribution &, const ToolAttribution &) = default;
};

/// The display names of catalog identifiers ("google" → "Google", "vault" → "notes", any
/// "workspaces." identifier → "workspaces"), unknown ones skipped, each name once, in order.
[[nodiscard]] QStringList catalogDisplayNames(const QStringList &identifiers);
