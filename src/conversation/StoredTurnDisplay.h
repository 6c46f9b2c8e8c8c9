// What redraws a stored assistant answer as it looked.
#pragma once

#include "conversation/TurnContext.h"
#include "conversation/VaultCitation.h"
#include "models/ToolAttribution.h"
#include "models/WebSource.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

/// @brief The part of an assistant turn beyond its text that the panel shows: model name, web
/// sources, tool activity lines, what was read, tool catalogs, cited notes, timings and, for a
/// failed answer, its error.
struct StoredTurnDisplay {
    /// A web source without its identifier.
    struct Source {
        QString url;
        std::optional<QString> title;

        /// "url", and "title" when present.
        [[nodiscard]] QJsonObject toJson() const;
        /// Throws JsonDecodeError when "url" is missing or a key has another type.
        [[nodiscard]] static Source fromJson(const QJsonObject &object);
        friend bool operator==(const Source &, const Source &) = default;
    };

    QString content;
    std::optional<QString> modelName;
    QList<Source> sources;
    QStringList toolActivities;
    QList<TurnContext> contexts;
    std::optional<ToolAttribution> toolAttribution;
    QList<VaultCitation> vaultNotes;
    std::optional<qint64> vaultSkippedCount;
    std::optional<qint64> vaultWithheldCount;
    std::optional<double> thinkingSeconds;
    std::optional<double> answerSeconds;
    /// Why a failed answer stopped, as shown under the text that had arrived.
    std::optional<QString> error;
    /// The failure was the provider's key: the error offers Settings.
    bool errorAsksForKey = false;

    /// The sources as web sources with fresh identifiers.
    [[nodiscard]] QList<WebSource> webSources() const;
    /// Sources from web sources, identifiers dropped, order kept.
    [[nodiscard]] static QList<Source> sourcesFrom(const QList<WebSource> &webSources);

    /// The copy that is stored: credentials and personal numbers masked in the content, the error,
    /// the tool activity lines, and each context's activity lines, item titles and item details.
    [[nodiscard]] StoredTurnDisplay redacted() const;

    /// Every key; the optional ones only when present, "errorAsksForKey" only when true.
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when a required key ("content", "sources", "toolActivities",
    /// "contexts", "vaultNotes") is missing or any key is malformed.
    [[nodiscard]] static StoredTurnDisplay fromJson(const QJsonObject &object);

    friend bool operator==(const StoredTurnDisplay &, const StoredTurnDisplay &) = default;
};

/// A stored assistant text without the notes appended for the model (the Google-actions note and
/// the generated-image note at its end), trimmed.
[[nodiscard]] QString stripAssistantMarkers(const QString &text);
