// How long a turn waited for its first word, and where the time went.
#pragma once

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <chrono>
#include <optional>
#include <utility>

/// "tamsorvell.pravel.Latency": turn plan and first-token timing.
Q_DECLARE_LOGGING_CATEGORY(lcLatency)

/// @brief The instants of one turn on the monotonic clock: its start, named marks, its first token.
struct TurnTiming {
    using Instant = std::chrono::nanoseconds;

    std::optional<Instant> turnStartedAt;
    std::optional<Instant> firstTokenAt;
    QList<std::pair<QString, Instant>> turnMarks;

    /// Starts a turn at `now`: clears the first token and the marks.
    void start(Instant now);
    void markTurn(const QString &label, Instant now);
    /// The breakdown of the wait ("screen 12ms, …, model 340ms") and its total in milliseconds; none
    /// before a first token.
    [[nodiscard]] std::optional<std::pair<qint64, QString>> breakdown() const;
    /// Writes the one latency line of the turn (nothing before a first token).
    void logTurnTiming(const QString &modelName) const;
    /// Seconds from `start` to the first token, or to `end` when none came.
    [[nodiscard]] double secondsToFirstToken(Instant start, Instant end) const;
    [[nodiscard]] static double seconds(Instant from, Instant to);
};

/// The date as the system prompt writes it, always in English: "Monday, December 14, 2026".
[[nodiscard]] QString promptDateText(const QDate &date);
