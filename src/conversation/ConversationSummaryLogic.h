// The pure rules of rolling conversation summaries: which history goes verbatim, what stands in for
// the older part, and when to extend the summary.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace ConversationSummaryLogic {

/// Counts the tokens of a text; the engine hands in estimatedTokenCount.
using TokenCounter = std::function<qint64(const QString &)>;

inline constexpr qint64 historyBudget = 18000;
inline constexpr qint64 verbatimTailTokens = 8000;
inline constexpr qint64 newJobThreshold = 3000;
inline constexpr qint64 jobTokens = 6000;
inline constexpr qint64 excerptTokens = 1500;
inline constexpr qsizetype excerptLineCharacters = 220;
inline constexpr qsizetype promptLineCharacters = 1500;

/// A summary of the conversation's first `coveredCount` messages.
struct Checkpoint {
    QString summary;
    qint64 coveredCount = 0;
    /// coverageHash of exactly those messages.
    QString coveredHash;
    QDateTime updatedAt;

    /// "summary", "coveredCount", "coveredHash", "updatedAt" (seconds since 2001).
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when a member is missing or malformed.
    [[nodiscard]] static Checkpoint fromJson(const QJsonObject &object);
    friend bool operator==(const Checkpoint &, const Checkpoint &) = default;
};

/// One message as the summary rules see it.
struct Turn {
    QString role;
    QString content;
    friend bool operator==(const Turn &, const Turn &) = default;
};

/// Summary work for one conversation.
struct Job {
    /// The checkpoint the new summary extends; none summarises from the first message.
    std::optional<Checkpoint> base;
    QList<Turn> newTurns;
    /// Coverage of the checkpoint a successful job makes.
    qint64 coveredCount = 0;
    QString coveredHash;
    friend bool operator==(const Job &, const Job &) = default;
};

/// How to send one request's history.
struct Plan {
    /// Replaces every message before verbatimStart; none sends the history unchanged.
    std::optional<QString> summaryText;
    qint64 verbatimStart = 0;
    std::optional<Job> job;
    friend bool operator==(const Plan &, const Plan &) = default;
};

/// Index of the first message of the verbatim tail: at most 8000 tokens, always the last two.
[[nodiscard]] qint64 verbatimTailStart(const QList<Turn> &turns, const TokenCounter &tokenCount);

/// SHA-256 over role, 0x1F, content, 0x1E of every turn, as 64 lower-case hex digits.
[[nodiscard]] QString coverageHash(const QList<Turn> &turns);

/// Whether the checkpoint can stand in for the first messages of `turns` when the tail starts at
/// `tailStart`: covers at least one and at most tailStart messages, with a matching hash.
[[nodiscard]] bool isUsable(const Checkpoint &checkpoint, const QList<Turn> &turns, qint64 tailStart);

/// The excerpt of a non-empty list of turns: the newest lines within 1500 tokens (at least one).
[[nodiscard]] QString excerpt(const QList<Turn> &turns, const TokenCounter &tokenCount);

/// The plan for one request.
[[nodiscard]] Plan plan(const QList<Turn> &turns, const std::optional<Checkpoint> &checkpoint, qint64 budget,
    bool allowJob, const TokenCounter &tokenCount);

/// The prompt asking a model to write (no or empty base) or extend (base) a summary.
[[nodiscard]] QString summarizerPrompt(const std::optional<QString> &base, const QList<Turn> &turns);

} // namespace ConversationSummaryLogic
