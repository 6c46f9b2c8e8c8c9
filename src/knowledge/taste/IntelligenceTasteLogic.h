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

[[nodiscard]] const QList<Dimension> &allDimensions();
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

} // namespace IntelligenceTasteLogic
