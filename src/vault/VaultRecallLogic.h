// The pure logic of vault recall: query terms and the full-text expression, merging, scoring and
// ranking candidates, link expansion, the confidence gate, and the block of notes for the prompt.
#pragma once

#include "vault/ObsidianIndex.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <variant>

/// @brief One chunk chosen by recall.
struct VaultHit {
    /// Why the chunk was chosen: a hit links to it, it links to a hit (payload: that hit's title),
    /// or the searches found it.
    struct Reason {
        enum class Kind { linkedFrom, backlinkFrom, direct };
        Kind kind = Kind::direct;
        QString title;
        [[nodiscard]] static Reason linkedFrom(QString title) { return { Kind::linkedFrom, std::move(title) }; }
        [[nodiscard]] static Reason backlinkFrom(QString title) { return { Kind::backlinkFrom, std::move(title) }; }
        [[nodiscard]] static Reason direct() { return {}; }
        [[nodiscard]] bool isLinked() const { return kind != Kind::direct; }
        friend bool operator==(const Reason &, const Reason &) = default;
    };

    ObsidianChunk chunk;
    double score = 0;
    Reason reason;
    double semanticStandout = 0;
    friend bool operator==(const VaultHit &, const VaultHit &) = default;
};

namespace VaultRecallLogic {

using TokenCounter = std::function<qsizetype(const QString &)>;

inline constexpr double titleWeight = 2.5;
inline constexpr double tagWeight = 1.8;
inline constexpr double standoutWeight = 1.2;
inline constexpr double recencyBonus = 0.3;
inline constexpr double recencyHalfLifeDays = 90;
inline constexpr double forwardLinkFactor = 0.35;
inline constexpr double backlinkFactor = 0.28;
inline constexpr double passingStandout = 2.0;
inline constexpr double termShare = 0.34;
inline constexpr double relativeCutFraction = 0.45;
inline constexpr int excerptBudget = 320;
inline constexpr int hitsPerNote = 2;

/// The 44 short English words that never become query terms.
[[nodiscard]] const QSet<QString> &recallStopWords();
/// Lower-case words of at least 2 characters (letters, numbers, "-", "_", "/"), stop words dropped,
/// distinct, in first-seen order.
[[nodiscard]] QStringList queryTerms(const QString &text);
/// Every term quoted (its own double quotes removed), joined by " OR "; none without terms.
[[nodiscard]] std::optional<QString> searchExpression(const QString &text);

[[nodiscard]] QList<VaultCandidate> mergeCandidates(const QList<VaultCandidate> &lexical,
    const QList<VaultCandidate> &semantic);
[[nodiscard]] double recencyFactor(const QDateTime &modifiedAt, const QDateTime &now);
[[nodiscard]] double score(const VaultCandidate &candidate, const QStringList &terms, const QDateTime &now);
[[nodiscard]] QList<VaultHit> rankedHits(const QList<VaultCandidate> &candidates, const QString &query,
    const QDateTime &now);
[[nodiscard]] QList<VaultHit> expandLinks(const QList<VaultHit> &hits,
    const QHash<QString, QList<VaultCandidate>> &forward, const QHash<QString, QList<VaultCandidate>> &backlinks,
    int top, const QDateTime &now);
[[nodiscard]] QString stem(const QString &word);
[[nodiscard]] int coveredTermCount(const QStringList &terms, const QString &text);
[[nodiscard]] QString searchText(const VaultHit &hit);
/// ceil(0.34 × T), at least 2, at most T.
[[nodiscard]] int requiredTermCount(int termCount);
[[nodiscard]] bool isConfident(const QList<VaultHit> &hits, const QString &query, int top);
[[nodiscard]] QList<VaultHit> confidentHits(const QList<VaultHit> &hits, const QString &query);
[[nodiscard]] QList<VaultHit> relativeCut(const QList<VaultHit> &hits, double fraction);
/// The text without the bookkeeping lines the system writes into notes.
[[nodiscard]] QString cleanedText(const QString &text);
[[nodiscard]] QString excerpt(const QString &text, const QStringList &terms, int budget, const TokenCounter &count);
/// "&" then "<" then the double quote escaped.
[[nodiscard]] QString escapedAttribute(const QString &value);
[[nodiscard]] QString renderNote(const VaultHit &hit);
[[nodiscard]] QList<VaultHit> takeWithinBudget(const QList<VaultHit> &hits, int budget, const TokenCounter &count);

struct RenderedBlock {
    QString block;
    QList<VaultHit> hits;
};
[[nodiscard]] std::optional<RenderedBlock> renderBlock(const QList<VaultHit> &hits, const QString &query, int budget,
    const TokenCounter &count);

} // namespace VaultRecallLogic
