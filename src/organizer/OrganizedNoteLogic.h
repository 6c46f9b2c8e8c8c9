// The organized note's Markdown, the pieces appended to an existing note, and the matching of a new
// item against the organized notes already in the vault. Pure functions.
#pragma once

#include "organizer/OrganizerRecords.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QSet>

#include <memory>

#include <optional>

namespace OrganizedNoteLogic {

/// @brief Everything one organized note shows.
struct NoteContent {
    QString title;
    QString summary;
    MemoryCategory category = MemoryCategory::reference;
    QString workspaceName;
    QStringList tags;
    QStringList links;
    QString memoryKey;
    std::optional<QString> sourceApp;
    std::optional<QDateTime> occurredAt;
    std::optional<QString> filingReason;
    std::optional<MemoryRecordLogic::Record> record;
    QMap<QString, QString> relationshipTargets;
    std::optional<QList<MemoryRecordLogic::Evidence>> sourceEvidence;
    friend bool operator==(const NoteContent &, const NoteContent &) = default;
};

[[nodiscard]] QString noteMarkdown(const NoteContent &content, const QDateTime &created);
[[nodiscard]] QString recordSection(const MemoryRecordLogic::Record &record, const QMap<QString, QString> &targets);
[[nodiscard]] std::optional<QString> relationshipLine(
    const MemoryRecordLogic::Relationship &relationship, const QMap<QString, QString> &targets);
[[nodiscard]] QString evidenceSection(const QList<MemoryRecordLogic::Evidence> &evidence);
[[nodiscard]] QString relatedLine(const QStringList &links);
[[nodiscard]] QStringList contextLines(const NoteContent &content);
[[nodiscard]] QString singleLine(const QString &text);
[[nodiscard]] QString yamlValue(const QString &text);
[[nodiscard]] QString escapeMarkdown(const QString &text);
[[nodiscard]] QStringList normalizedTags(const QStringList &tags);
[[nodiscard]] QStringList resolvedLinks(const QStringList &links, const QMap<QString, QString> &targets);
/// "yyyy-MM-dd" in UTC.
[[nodiscard]] QString dayStamp(const QDateTime &date);
/// "yyyy-MM-dd'T'HH:mm:ss'Z'" in UTC.
[[nodiscard]] QString timestamp(const QDateTime &date);
/// Spaces, tabs and the other Unicode spaces trimmed from both ends; line breaks kept.
[[nodiscard]] QString trimmedHorizontal(const QString &text);

// Matching.

inline constexpr double duplicateThreshold = 0.62;
inline constexpr double conflictThreshold = 0.35;

/// An organized note as the matchers see it.
struct ExistingNote {
    QString path;
    QString title;
    QString summary;
    std::optional<QString> memoryKey;
    std::optional<MemoryCategory> category;
    /// The word set of the summary and the words of the title, when computed ahead (`withWords`);
    /// the matchers compute what is missing.
    std::optional<QSet<QString>> summaryWords;
    std::optional<QStringList> titleWords;
    /// Set by `withWords` beside `summaryWords`: one vocabulary shared by the notes prepared together,
    /// and the summary's words as its numbers. Derived, so left out of the comparison.
    std::shared_ptr<const QHash<QString, int>> vocabulary;
    QList<int> summaryWordNumbers;
    friend bool operator==(const ExistingNote &a, const ExistingNote &b)
    {
        return a.path == b.path && a.title == b.title && a.summary == b.summary && a.memoryKey == b.memoryKey
            && a.category == b.category && a.summaryWords == b.summaryWords && a.titleWords == b.titleWords;
    }
};

/// The notes with their words computed once, for matching many items against them.
[[nodiscard]] QList<ExistingNote> withWords(QList<ExistingNote> notes);

/// Lower-cased words (letters and numbers), in order with repeats, without stop words and
/// single characters.
[[nodiscard]] QStringList contentWords(const QString &text);
/// The Jaccard index of the two texts' word sets; 0 when either has none.
[[nodiscard]] double wordSimilarity(const QString &a, const QString &b);
[[nodiscard]] std::optional<DuplicateMatch> findDuplicate(
    const QString &title, const QString &summary, const QString &memoryKey, const QList<ExistingNote> &existing);
[[nodiscard]] std::optional<ConflictMatch> findConflict(
    const QString &title, const QString &summary, const QString &memoryKey, const QList<ExistingNote> &existing);

struct ChangedValue {
    QString shared;
    QString newWords;
    QString oldWords;
    friend bool operator==(const ChangedValue &, const ChangedValue &) = default;
};
[[nodiscard]] std::optional<ChangedValue> changedValue(const QString &newStatement, const QString &oldStatement);

/// The word sets of texts already split, for callers that compare one text with many.
[[nodiscard]] double setSimilarity(const QSet<QString> &a, const QSet<QString> &b);

} // namespace OrganizedNoteLogic
