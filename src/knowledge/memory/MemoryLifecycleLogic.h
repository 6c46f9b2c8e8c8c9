// How stored memories change: remember, update and forget plans with their refusals, and the
// passes that let newly learned facts replace or retire older ones.
#pragma once

#include "knowledge/memory/MemoryChange.h"
#include "knowledge/memory/MemoryRecordLogic.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <variant>

namespace MemoryLifecycleLogic {

[[nodiscard]] QString changeKindName(ChangeKind kind);
[[nodiscard]] std::optional<ChangeKind> changeKindFromName(const QString &raw);

/// Why a change is refused; `message()` is the text handed back to the model or the user.
struct ChangeError {
    enum class Kind { alreadyKnown, ambiguous, empty, tooLong, noMatch };
    Kind kind = Kind::noMatch;
    /// alreadyKnown: the stored text.
    QString text;
    /// ambiguous: (key, text) pairs.
    QList<std::pair<QString, QString>> matches;

    [[nodiscard]] QString message() const;
    friend bool operator==(const ChangeError &, const ChangeError &) = default;
};

using Plan = std::variant<Change, ChangeError>;

/// One element of the extraction reply asking to retire a stored memory.
struct RetirementProposal {
    QString retire;
    MemoryRecordLogic::Citation evidence;
    friend bool operator==(const RetirementProposal &, const RetirementProposal &) = default;
};
/// Throws JsonDecodeError when "retire" or "evidence" is missing or malformed.
[[nodiscard]] RetirementProposal retirementFromJson(const QJsonObject &object);

/// A key for the text that none of the taken keys is.
[[nodiscard]] QString uniqueKey(const QString &text, const QSet<QString> &taken);

/// The fact with whitespace runs collapsed, or `empty` (under 8 characters) / `tooLong` (over 512).
[[nodiscard]] std::variant<QString, ChangeError> validateFact(const QString &text);
[[nodiscard]] Plan planRemember(const QString &fact, const QMap<QString, QString> &memories);
[[nodiscard]] Plan planUpdate(const QString &key, const QString &newText, const QMap<QString, QString> &memories);
[[nodiscard]] Plan planForget(const QString &key, const QMap<QString, QString> &memories);
/// The key a description means, or `ambiguous` / `noMatch`.
[[nodiscard]] std::variant<QString, ChangeError> resolveTarget(const QString &description,
    const QMap<QString, QString> &memories, const QMap<QString, MemoryRecordLogic::Record> &records);

/// Stored keys that an accepted single-valued fact (works at, lives in) makes stale.
[[nodiscard]] QStringList replacedKeys(const QList<MemoryRecordLogic::Record> &accepted,
    const QMap<QString, MemoryRecordLogic::Record> &records, const QMap<QString, QString> &plainMemories);
/// Stored keys the user, in their own words, said are no longer true.
[[nodiscard]] QStringList retiredKeys(const QList<RetirementProposal> &proposals,
    const QList<MemoryRecordLogic::Source> &sources, const QString &conversationID, const QStringList &candidateKeys,
    const QMap<QString, QString> &memories, const QMap<QString, MemoryRecordLogic::Record> &records);

/// "Mar 2025"; empty for an invalid date.
[[nodiscard]] QString monthYearLabel(const QDate &date);

} // namespace MemoryLifecycleLogic
