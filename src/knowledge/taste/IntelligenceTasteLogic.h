// The learned answer style as values: the state the taste store keeps, its sealed-file JSON, the
// topic check and the style instructions of a turn. Pure functions; no state.
#pragma once

#include "knowledge/taste/TasteFeedbackKind.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace IntelligenceTasteLogic {

enum class Dimension { tone, length, vocabulary, basics, bullets, steps, examples, codeFirst, analogies, familiarity };
enum class Value { casual, neutral, formal, short_, medium, long_, plain, everyday, technical, explain, skip, prefer,
    avoid, fluent, new_ };
enum class EvidenceType { statement, feedback, observation };
enum class Scope { global, conversation, artifact, topic };
enum class Runner { onDevice, hosted };

[[nodiscard]] QString dimensionName(Dimension dimension);
[[nodiscard]] std::optional<Dimension> dimensionFromName(const QString &raw);
[[nodiscard]] QString valueName(Value value);
[[nodiscard]] std::optional<Value> valueFromName(const QString &raw);
[[nodiscard]] QString evidenceTypeName(EvidenceType type);
[[nodiscard]] std::optional<EvidenceType> evidenceTypeFromName(const QString &raw);
[[nodiscard]] QString scopeName(Scope scope);
[[nodiscard]] std::optional<Scope> scopeFromName(const QString &raw);
[[nodiscard]] QString runnerName(Runner runner);
[[nodiscard]] std::optional<Runner> runnerFromName(const QString &raw);
/// The values a dimension admits, in table order.
[[nodiscard]] QList<Value> allowedValues(Dimension dimension);

inline const QString extractorIdentifier = QStringLiteral("style-evidence-v1/schema-1/sampling-v1");

struct SampleMessage {
    qint64 index = 0;
    QString text;
    friend bool operator==(const SampleMessage &, const SampleMessage &) = default;
};

struct Sample {
    QString conversationID;
    MemoryTime savedAt;
    QList<SampleMessage> messages;
    QString revision;
    std::optional<QString> sourceApp;
    std::optional<QString> sourceDomain;
    friend bool operator==(const Sample &, const Sample &) = default;
};

struct Evidence {
    qint64 message = 0;
    Dimension dimension = Dimension::tone;
    Value value = Value::neutral;
    EvidenceType type = EvidenceType::statement;
    Scope scope = Scope::global;
    std::optional<QString> topic;
    QString quote;
    friend bool operator==(const Evidence &, const Evidence &) = default;
};

struct Extraction {
    QString conversationID;
    QString revision;
    QString extractor;
    Runner runner = Runner::hosted;
    QList<Evidence> evidence;
    friend bool operator==(const Extraction &, const Extraction &) = default;
};

struct Provenance {
    QString conversationID;
    bool eligible = false;
    friend bool operator==(const Provenance &, const Provenance &) = default;
};

struct Support {
    qint64 conversations = 0;
    EvidenceType basis = EvidenceType::observation;
    friend bool operator==(const Support &, const Support &) = default;
};

struct Profile {
    qint64 version = 0;
    QMap<Dimension, Value> defaults;
    QMap<Dimension, Support> support;
    QStringList fluentTopics;
    QStringList newTopics;
    friend bool operator==(const Profile &, const Profile &) = default;
};

/// The user's choice for one dimension: a value, or no preference (none).
struct Pin {
    std::optional<Value> value;
    [[nodiscard]] static Pin noPreference() { return {}; }
    [[nodiscard]] static Pin of(Value v) { return { v }; }
    friend bool operator==(const Pin &, const Pin &) = default;
};

struct Change {
    MemoryTime at;
    Dimension dimension = Dimension::tone;
    std::optional<Value> from;
    std::optional<Value> to;
    qint64 conversations = 0;
    std::optional<EvidenceType> basis;
    friend bool operator==(const Change &, const Change &) = default;
};

struct State {
    qint64 schemaVersion = 2;
    std::optional<QString> ownerID;
    qint64 epoch = 0;
    QList<Sample> samples;
    QList<Extraction> extractions;
    QList<TasteFeedbackLogic::Event> events;
    QList<TasteFeedbackLogic::Event> pendingEvents;
    QList<TasteFeedbackLogic::TaughtTerm> taughtTerms;
    QList<Provenance> provenance;
    std::optional<Profile> profile;
    QMap<Dimension, Pin> pins;
    QList<Change> changes;
    bool announced = false;
    friend bool operator==(const State &, const State &) = default;
};

/// The reactions of the current chat, the latest per dimension; never written.
struct SessionOverride {
    QMap<Dimension, TasteFeedbackLogic::Kind> requests;
    void record(TasteFeedbackLogic::Kind kind);
    friend bool operator==(const SessionOverride &, const SessionOverride &) = default;
};

// File form.

[[nodiscard]] QByteArray encodeState(const State &state);
/// A schema-2 state; none when anything in it does not read.
[[nodiscard]] std::optional<State> readState(const QByteArray &json);
/// The probe of the top-level "schemaVersion": none on failure, an empty optional inside for
/// "missing or null".
[[nodiscard]] std::optional<std::optional<qint64>> probeVersion(const QByteArray &json);
/// Schema 2 as read; a legacy file migrated; anything else, or anything unreadable, the empty state.
[[nodiscard]] State decodeState(const QByteArray &json, MemoryTime now);
/// Whether the file's text reads as a state of this version or as a legacy file (it is set aside otherwise).
[[nodiscard]] bool isReadableFile(const QByteArray &json);

// Topics and style instructions.

[[nodiscard]] bool isUsableTopic(const QString &text);
[[nodiscard]] QMap<Dimension, Value> effectiveDefaults(const std::optional<Profile> &profile, const QMap<Dimension, Pin> &pins);
[[nodiscard]] std::optional<QString> styleInstructions(
    const QMap<Dimension, Value> &defaults, const QStringList &fluentTopics, const QStringList &newTopics);
[[nodiscard]] std::optional<QString> sessionOverrideText(const SessionOverride &override_);
/// The style block, then the in-chat sentence, joined by a line feed; none when both are absent.
[[nodiscard]] std::optional<QString> turnText(const State &state, const SessionOverride &override_);

// Sampling ended conversations.

enum class Eligibility { eligible, mailboxRead, sourceBlocked, excludedBefore, unknownProvenance };
[[nodiscard]] QString eligibilityName(Eligibility eligibility);

/// One message of an ended conversation as the sampler reads it.
struct EndedMessage {
    QString role;
    QString content;
};

[[nodiscard]] const QStringList &styleWords();
/// Fenced blocks, quoted lines and blank lines removed; lines trimmed of spaces and tabs.
[[nodiscard]] QString cleanedText(const QString &text);
[[nodiscard]] bool looksPasted(const QString &cleaned);
/// Lower-cased words: split at every character that is not a letter, a number or "'".
[[nodiscard]] QStringList words(const QString &text);
/// Whether the user text repeats eight words in a row of the reply.
[[nodiscard]] bool echoesReply(const QString &cleaned, const QString &reply);
/// At most 12 messages and 4,000 characters: the newest style messages, then the others spread
/// evenly; in index order.
[[nodiscard]] QList<SampleMessage> selectMessages(const QList<SampleMessage> &kept);
/// FNV-1a 64 over the UTF-8 of each string followed by 0xff; lower-case hex.
[[nodiscard]] QString fingerprint(const QStringList &strings);
/// The revision of selected messages ("index:text" each).
[[nodiscard]] QString revisionOf(const QList<SampleMessage> &messages);
/// The outcome of an ended conversation, by the first rule that applies.
[[nodiscard]] Eligibility decideEligibility(bool mailboxRead, bool sourceBlocked, const QList<Provenance> &provenance,
    const QString &conversationID, bool resumed);
/// The sample of an eligible conversation: masked, injected context stripped, cleaned, pastes and
/// echoes left out, selected; none when no message remains.
[[nodiscard]] std::optional<Sample> prepareSample(const QList<EndedMessage> &messages, const QString &conversationID,
    MemoryTime end, const std::optional<QString> &sourceApp, const std::optional<QString> &sourceDomain);
[[nodiscard]] State recordConversation(const QString &conversationID, Eligibility outcome,
    const std::optional<Sample> &sample, State state, MemoryTime now);
[[nodiscard]] QList<Provenance> recordProvenance(
    const QString &conversationID, bool eligible, const QList<Provenance> &provenance);
[[nodiscard]] QList<Sample> pendingSamples(const State &state);
[[nodiscard]] bool shouldExtract(const State &state, MemoryTime now);
[[nodiscard]] qsizetype characterCount(const Sample &sample);
[[nodiscard]] QList<QList<Sample>> batches(const QList<Sample> &samples, qsizetype budget);

// The learned profile.

[[nodiscard]] const QList<Dimension> &learnedDimensions();
[[nodiscard]] bool hasEnoughSamples(const QList<Sample> &samples);
[[nodiscard]] bool isCasualSample(const Sample &sample);
[[nodiscard]] std::optional<Profile> deriveProfile(const State &state);
[[nodiscard]] State refreshProfile(State state, MemoryTime now);
[[nodiscard]] State pruned(State state, MemoryTime now);
[[nodiscard]] State removingConversation(const QString &conversationID, State state);
[[nodiscard]] State forgetConversation(const QString &conversationID, State state, MemoryTime now);
[[nodiscard]] State adoptOwner(State state, const QString &userID);

// Reading samples with a model.

struct RawEvidence {
    std::optional<QString> message, dimension, value, type, scope, topic, quote;
};
struct RawEnvelope {
    QList<RawEvidence> evidence;
};
struct ReplyExtractions {
    QList<Extraction> extractions;
    qint64 rejected = 0;
};
struct LearningStatus {
    bool ready = false;
    qint64 conversations = 0;
    /// While learning: the sampled messages.
    qint64 messages = 0;
    /// When ready: who read the samples (none: nobody yet).
    std::optional<Runner> runner;
    friend bool operator==(const LearningStatus &, const LearningStatus &) = default;
};
struct SettingSource {
    std::optional<Pin> pinned;
    std::optional<Support> learned;
    friend bool operator==(const SettingSource &, const SettingSource &) = default;
};

/// The fixed instruction text of the extraction prompt.
[[nodiscard]] const QString &extractionInstructions();
[[nodiscard]] QString extractionPrompt(const QList<Sample> &batch);
inline const QString extractionRetrySuffix
    = QStringLiteral("\nYour previous response was not valid JSON. Return only the JSON object.");
/// The span from the first "{" to the last "}" read as an envelope; none when unreadable.
[[nodiscard]] std::optional<RawEnvelope> readReply(const QString &reply);
/// The index of the sample the record refers to, with the validated evidence; none when rejected.
[[nodiscard]] std::optional<std::pair<qsizetype, Evidence>> validatedEvidence(
    const RawEvidence &raw, const QList<Sample> &batch);
[[nodiscard]] ReplyExtractions extractionsFromReply(
    const QList<RawEvidence> &evidence, const QList<Sample> &batch, Runner runner);
[[nodiscard]] State applyExtractions(const QList<Extraction> &extractions, qint64 runEpoch, State state, MemoryTime now);
[[nodiscard]] LearningStatus learningStatus(const State &state);
[[nodiscard]] SettingSource source(Dimension dimension, const State &state);
[[nodiscard]] State revertChange(const Change &change, State state);

} // namespace IntelligenceTasteLogic
