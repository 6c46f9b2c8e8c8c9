// The measured size of a turn's prompt, logged once per turn and sent to the relay as turn metadata.
#pragma once

#include "conversation/TurnPlan.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

/// @brief Estimated tokens per named prompt part and the images of the new message.
struct TurnAccounting {
    struct Part {
        QString name;
        qsizetype tokens = 0;
        friend bool operator==(const Part &, const Part &) = default;
    };

    QList<Part> parts;
    int imageCount = 0;
    qint64 imageKilobytes = 0;

    /// Parts in order ("system", "instructions", "notes", "tools", "history", "taste", "memory",
    /// "brain", "vault", "documents", "turn"); absent and empty texts get no entry. `imageSizes`
    /// are the base64 lengths of the message's images.
    TurnAccounting(
        const QList<std::pair<QString, std::optional<QString>>> &namedTexts, const QList<qsizetype> &imageSizes);

    /// "text=N images=N (K KB) system=466 …".
    [[nodiscard]] QString summaryText() const;
    /// The eight turn-metadata fields.
    [[nodiscard]] QJsonObject logFields(
        const TurnPlan &plan, const QString &reasoningLabel, ReasoningChoice choice, const QStringList &catalogs) const;

    friend bool operator==(const TurnAccounting &, const TurnAccounting &) = default;
};
