// The second brain as values: the things the user talks about and the dated moments they came up
// in, their JSON form, absorption from memory facts, consolidation checks, turn selection, the
// prompt block and search. Pure functions; no state.
#pragma once

#include "base/text/BrainTerms.h"
#include "knowledge/memory/MemoryRecordLogic.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace BrainLogic {

class TermIndex;

enum class Kind { person, project, company, tool, place, topic };
enum class DigestSource { facts, model };
enum class EpisodeKind { conversation, meeting, note };

[[nodiscard]] const QList<Kind> &allKinds();
[[nodiscard]] QString kindName(Kind kind);
[[nodiscard]] std::optional<Kind> kindFromName(const QString &raw);

/// The date type of the records: seconds since 2001 as a double, exact on a round trip.
using Date = MemoryTime;
/// Memory key to memory text of the memories that exist now.
using MemoryTexts = QMap<QString, QString>;

/// A thing named by one memory fact, before it is matched to the snapshot.
struct Mention {
    QString name;
    Kind kind = Kind::topic;
    friend bool operator==(const Mention &, const Mention &) = default;
};

/// A person, project, company, tool, place or topic.
struct Entity {
    QString id;
    QString name;
    Kind kind = Kind::topic;
    QStringList aliases;
    QString digest;
    DigestSource digestSource = DigestSource::facts;
    /// Oldest first, no repeats.
    QStringList factKeys;
    /// Attached since a model last rewrote the digest; a subset of factKeys in the same order.
    QStringList pendingKeys;
    /// At most the last 24.
    QList<Date> mentions;
    bool pinned = false;
    Date createdAt = Date::distantPast();
    Date updatedAt = Date::distantPast();
    friend bool operator==(const Entity &, const Entity &) = default;
};

/// A dated moment: a conversation, a meeting or a note.
struct Episode {
    QString id;
    EpisodeKind kind = EpisodeKind::conversation;
    Date occurredAt = Date::distantPast();
    QString title;
    QString opening;
    QStringList factKeys;
    QStringList entityIDs;
    friend bool operator==(const Episode &, const Episode &) = default;
};

struct Snapshot {
    qint64 version = 1;
    QMap<QString, Entity> entities;
    /// Oldest first.
    QList<Episode> episodes;
    [[nodiscard]] bool isEmpty() const { return entities.isEmpty() && episodes.isEmpty(); }
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

inline constexpr int maxMentions = 24;
inline constexpr int maxEpisodes = 4000;

// Records and file form.

/// Canonical composition, lower case, whitespace runs collapsed to single spaces, ends trimmed.
[[nodiscard]] QString nameKey(const QString &name);
/// Every key, always. Dates as seconds since 2001.
[[nodiscard]] QJsonObject toJson(const Snapshot &snapshot);
/// All or nothing: an unknown kind, a record without "id", a thing without "name" or another
/// version gives none. Missing or null keys take their defaults; unknown keys are ignored.
[[nodiscard]] std::optional<Snapshot> snapshotFromJson(const QJsonObject &object);
[[nodiscard]] QByteArray encode(const Snapshot &snapshot);
[[nodiscard]] std::optional<Snapshot> decode(const QByteArray &json);
/// Title, opening and the live texts of the moment's facts, joined with single spaces.
[[nodiscard]] QString episodeText(const Episode &episode, const MemoryTexts &texts);

/// Texts ordered by the code points of their canonical composed forms.
[[nodiscard]] bool textLess(const QString &a, const QString &b);

// Absorption.

[[nodiscard]] const QStringList &selfWords();
[[nodiscard]] Kind subjectKind(const MemoryRecordLogic::Record &record);
[[nodiscard]] std::optional<Kind> objectKind(const MemoryRecordLogic::Record &record);
[[nodiscard]] bool isPlausibleName(const QString &text);
[[nodiscard]] QList<Mention> mentions(const MemoryRecordLogic::Record &record);
void recordMention(Entity &thing, const QStringList &keys, Date date);
void refreshFactDigest(Entity &thing, const MemoryTexts &texts);
[[nodiscard]] QString cleanFact(const QString &text);
/// Fact texts newest first; at most 419 characters.
[[nodiscard]] QString factJoin(const QStringList &texts);
[[nodiscard]] QString episodeTitle(const QString &opening);
void upsertEpisode(const Episode &episode, Snapshot &snapshot);
/// The live texts of the keys from the last to the first.
[[nodiscard]] QStringList newestFirstTexts(const QStringList &keys, const MemoryTexts &texts);
/// The touched thing ids, in the order first touched.
QStringList applyConversation(const QList<MemoryRecordLogic::Record> &records, const QString &conversationID,
    const QString &opening, Snapshot &snapshot, const MemoryTexts &texts, Date date);
/// True when anything changed.
bool reconcile(Snapshot &snapshot, const MemoryTexts &texts);
[[nodiscard]] QMap<QString, QList<MemoryRecordLogic::Record>> groupByConversation(
    const QList<MemoryRecordLogic::Record> &records);
void backfill(const QList<MemoryRecordLogic::Record> &records, Snapshot &snapshot, const MemoryTexts &texts);

// Consolidation.

[[nodiscard]] bool isDueForRewrite(const Entity &thing);
[[nodiscard]] QString digestPrompt(const Entity &thing, const QStringList &facts);
[[nodiscard]] QSet<QString> anchorWords(const QStringList &facts);
[[nodiscard]] std::optional<QString> acceptRewrite(const QString &reply, const QStringList &facts);

// Activation, turn selection and the block.

/// What the second brain adds to one turn.
struct TurnContext {
    QString block;
    QSet<QString> coveredFactKeys;
};

struct TurnSelection {
    QStringList asked;
    QStringList lately;
};

[[nodiscard]] double activation(const QList<Date> &mentions, Date now);
[[nodiscard]] double activationBoost(const Entity &thing, Date now);
[[nodiscard]] double matchScore(const Entity &thing, const QString &text, const QSet<QString> &textTerms);
/// matchScore of a text already folded with MemoryRecordLogic::foldedPhraseText.
[[nodiscard]] double foldedMatchScore(const Entity &thing, const QString &foldedText, const QSet<QString> &textTerms);
/// With `index` (brought up to date with `things`), the things' labels are read from it.
[[nodiscard]] TurnSelection turnSelection(const QString &text, const std::optional<QString> &context,
    const QMap<QString, Entity> &things, Date now, const QSet<QString> &privateKeys,
    const TermIndex *index = nullptr);
[[nodiscard]] QStringList idsByActivation(const QList<const Entity *> &things, Date now);
[[nodiscard]] QString relativeAge(Date date, Date now);
[[nodiscard]] QString dayString(Date date);
[[nodiscard]] QString thingHeader(const Entity &thing, Date now);
[[nodiscard]] QString knowledgeText(const Entity &thing, const MemoryTexts &texts);
[[nodiscard]] QList<Episode> episodesOf(const QString &id, const QList<Episode> &episodes);
[[nodiscard]] QString episodeSummary(const Episode &episode, const MemoryTexts &texts);
[[nodiscard]] std::optional<TurnContext> promptBlock(const TurnSelection &selection,
    const QMap<QString, Entity> &things, const QList<Episode> &episodes, const MemoryTexts &texts, Date now);
[[nodiscard]] bool isRecallQuestion(const QString &message);
/// Whether the thing or moment carries one of the keys.
[[nodiscard]] bool carriesAny(const QStringList &factKeys, const QSet<QString> &keys);

// Search.

struct SearchArguments {
    QString query;
    int limit = 6;
};

struct SearchResult {
    QStringList thingIDs;
    QStringList episodeIDs;
    bool listing = false;
};

inline constexpr int defaultSearchLimit = 6;
inline constexpr int maxSearchLimit = 15;

[[nodiscard]] QJsonObject searchToolSpec();
[[nodiscard]] SearchArguments searchArguments(const QJsonObject &input);
[[nodiscard]] QString entityText(const Entity &thing, const MemoryTexts &texts);
[[nodiscard]] double episodeBoost(const Episode &episode, Date now);
[[nodiscard]] QString searchHeader(const Entity &thing, Date now);
/// With `index` (brought up to date with the same things, moments and texts), the terms are read from it.
[[nodiscard]] SearchResult search(const QString &query, const QMap<QString, Entity> &things,
    const QList<Episode> &episodes, const MemoryTexts &texts, Date now, int limit, const QSet<QString> &privateKeys,
    const TermIndex *index = nullptr);
[[nodiscard]] QString searchText(const SearchResult &result, const QString &query, const QMap<QString, Entity> &things,
    const QList<Episode> &episodes, const MemoryTexts &texts, Date now);

} // namespace BrainLogic
