// Typed memory records: the fact model, its JSON forms, and the pure rules that compare, merge,
// validate and rank records.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <compare>
#include <optional>

/// @brief A moment as the memory files store it: seconds since 2001-01-01 00:00:00 UTC as a double.
/// Kept as that number so that a stored date reads back bit for bit (QDateTime keeps milliseconds).
struct MemoryTime {
    double seconds = 0;

    [[nodiscard]] static MemoryTime fromDateTime(const QDateTime &date);
    /// The current time, with the system clock's full precision.
    [[nodiscard]] static MemoryTime now();
    /// The earliest time any stored date can have ("distant past").
    [[nodiscard]] static MemoryTime distantPast();
    [[nodiscard]] QDateTime toDateTime() const;

    friend auto operator<=>(const MemoryTime &, const MemoryTime &) = default;
    friend bool operator==(const MemoryTime &, const MemoryTime &) = default;
};

namespace MemoryRecordLogic {

enum class Predicate { worksOn, worksAt, uses, prefers, avoids, dependsOn, partOf, decided, requires_ /* "requires" is a keyword */, hasRole, hasGoal, livesIn };
enum class LinkKind { supports, contradicts, dependsOn, partOf };

/// Every predicate / link kind in declaration order.
[[nodiscard]] const QList<Predicate> &allPredicates();
[[nodiscard]] const QList<LinkKind> &allLinkKinds();

[[nodiscard]] QString predicateName(Predicate predicate);
[[nodiscard]] QString linkKindName(LinkKind kind);
/// The case whose raw name equals `raw` exactly; none for any other text.
[[nodiscard]] std::optional<Predicate> predicateFromName(const QString &raw);
[[nodiscard]] std::optional<LinkKind> linkKindFromName(const QString &raw);

struct Evidence {
    QString conversationID;
    qint64 message = 0;
    QString quote;
    friend bool operator==(const Evidence &, const Evidence &) = default;
};

struct Relationship {
    QString target;
    LinkKind kind = LinkKind::supports;
    Evidence evidence;
    friend bool operator==(const Relationship &, const Relationship &) = default;
};

/// One typed memory. `summary` equals the memory text stored under `key`.
struct Record {
    qint64 version = 1;
    QString key;
    QString subject;
    Predicate predicate = Predicate::uses;
    QString object;
    QString title;
    QString summary;
    QString category;
    QStringList aliases;
    QList<Evidence> evidence;
    QList<Relationship> relationships;
    MemoryTime createdAt;
    MemoryTime updatedAt;
    QString extractor;
    friend bool operator==(const Record &, const Record &) = default;
};

/// One user message as the extraction model sees it; `originalText` is never coded.
struct Source {
    qint64 message = 0;
    QString text;
    std::optional<QString> originalText;
    friend bool operator==(const Source &, const Source &) = default;
};

struct Citation {
    qint64 message = 0;
    QString quote;
    friend bool operator==(const Citation &, const Citation &) = default;
};

struct ProposedLink {
    QString target;
    QString kind;
    Citation evidence;
    friend bool operator==(const ProposedLink &, const ProposedLink &) = default;
};

/// One record as the extraction model proposed it, untrusted.
struct Proposal {
    QString id;
    QString subject;
    QString predicate;
    QString object;
    QString title;
    QString summary;
    QString category;
    std::optional<QStringList> aliases;
    Citation evidence;
    std::optional<QList<ProposedLink>> relationships;
    friend bool operator==(const Proposal &, const Proposal &) = default;
};

// JSON forms. Every decoder throws JsonDecodeError on a missing member, a value of the wrong type,
// or an unknown predicate or link kind; nothing is filled in.
[[nodiscard]] QJsonObject toJson(const Record &record);
[[nodiscard]] QJsonObject toJson(const Evidence &evidence);
[[nodiscard]] QJsonObject toJson(const Relationship &relationship);
[[nodiscard]] QJsonObject toJson(const Source &source);
[[nodiscard]] Record recordFromJson(const QJsonObject &object);
[[nodiscard]] Evidence evidenceFromJson(const QJsonObject &object);
[[nodiscard]] Relationship relationshipFromJson(const QJsonObject &object);
[[nodiscard]] Source sourceFromJson(const QJsonObject &object);
[[nodiscard]] Citation citationFromJson(const QJsonObject &object);
[[nodiscard]] ProposedLink proposedLinkFromJson(const QJsonObject &object);
[[nodiscard]] Proposal proposalFromJson(const QJsonObject &object);
/// The compact UTF-8 JSON text of a record ("record_json"), and back (none when it does not decode).
[[nodiscard]] QByteArray encodeRecord(const Record &record);
[[nodiscard]] std::optional<Record> decodeRecord(const QByteArray &json);

/// The comparison form: NFC, full lower case, whitespace runs collapsed to one space, trimmed.
[[nodiscard]] QString foldedText(const QString &text);
/// The identity of a fact: the compact JSON array [folded subject, predicate name, folded object],
/// with "/" written as "\/" (the text that key derivation hashes).
[[nodiscard]] QString factIdentity(const QString &subject, Predicate predicate, const QString &object);
[[nodiscard]] inline QString factIdentity(const Record &record)
{
    return factIdentity(record.subject, record.predicate, record.object);
}
/// The texts without later duplicates by folded form; order and spelling kept.
[[nodiscard]] QStringList uniqueFolded(const QStringList &texts);
/// A compact JSON array of strings with the escaping of factIdentity.
[[nodiscard]] QByteArray escapedStringArray(const QStringList &texts);

// Merging and links.
[[nodiscard]] Record mergedRecord(const std::optional<Record> &existing, const Record &incoming);
[[nodiscard]] QMap<QString, QStringList> effectiveLinks(const QMap<QString, QStringList> &legacyLinks,
    const QMap<QString, Record> &records, const QSet<QString> &existingKeys);
/// "<!-- quorvel-record:<24 hex digits> -->": a fingerprint of key, summary, aliases and links.
[[nodiscard]] QString organizedRecordBlock(const Record &record);

// Text primitives.
/// The message without the blocks the application added (actions, documents, pastes, screen), trimmed.
[[nodiscard]] QString stripInjectedContext(const QString &text);
/// Content terms (the tokenisation shared with the second brain).
[[nodiscard]] QSet<QString> tokens(const QString &text);
/// Whether the phrase occurs in the text as whole words, after folding both.
[[nodiscard]] bool containsPhrase(const QString &phrase, const QString &text);
/// The folded form containsPhrase compares (canonical composition, lower case, single spaces).
[[nodiscard]] QString foldedPhraseText(const QString &text);
/// containsPhrase of texts already folded with foldedPhraseText.
[[nodiscard]] bool containsFoldedPhrase(const QString &needle, const QString &haystack);
/// The record's words: title, summary, subject, predicate (with "_" as a blank), object, aliases.
[[nodiscard]] QString recordText(const Record &record);

// Validation of proposals.
[[nodiscard]] std::optional<QString> cleanedField(const QString &text, qsizetype maxLength);
[[nodiscard]] bool isVague(const QString &text);
[[nodiscard]] std::optional<Evidence> quoteSupports(
    qint64 message, const QString &quote, const QList<Source> &sources, const QString &conversationID);
[[nodiscard]] QString derivedKey(const QString &subject, Predicate predicate, const QString &object);

struct ValidationResult {
    QList<Record> records;
    qint64 rejected = 0;
    qint64 invalidRelationships = 0;
};
[[nodiscard]] ValidationResult validateProposals(const QList<Proposal> &proposals, const QList<Source> &sources,
    const QString &conversationID, const QStringList &candidateKeys, const QMap<QString, QString> &memories,
    const QMap<QString, Record> &records, const QString &extractor, MemoryTime now);

/// The stored keys a text is most likely about, best first, at most `limit`.
[[nodiscard]] QStringList candidateKeys(const QString &text, const QMap<QString, QString> &memories,
    const QMap<QString, Record> &records, const QStringList &recencyKeys, qsizetype limit);

/// @brief Every memory's stemmed terms, built once for many candidateKeys calls over the same memories.
struct MemoryTerms {
    QStringList keys; ///< the memory keys, in key order
    QHash<QString, QList<qsizetype>> postings; ///< stemmed term → the places in `keys` of the memories that have it
};
[[nodiscard]] MemoryTerms memoryTerms(const QMap<QString, QString> &memories, const QMap<QString, Record> &records);
/// Memory key → its place in the recency order (what candidateKeys breaks equal scores with).
[[nodiscard]] QHash<QString, qsizetype> recencyRanks(const QStringList &recencyKeys);
/// candidateKeys over terms built once: the same keys in the same order.
[[nodiscard]] QStringList candidateKeys(
    const QString &text, const MemoryTerms &terms, const QHash<QString, qsizetype> &recencyRanks, qsizetype limit);

} // namespace MemoryRecordLogic
