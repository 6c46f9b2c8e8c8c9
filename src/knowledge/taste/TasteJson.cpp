/*
 * Turns the taste state into compact JSON and back, and converts the older layout that carries no
 * schema version. decodeState and isReadableFile both begin with probeVersion: a missing version
 * leads to migrateLegacyObject, version 2 to readState, and other numbers are turned down. The
 * reading helpers throw on the first value that does not fit and the functions around them catch
 * it, so a state is taken whole or not at all. encodeState and readStateObject have to change
 * together, because they must agree on the keys and on which of them may be missing.
 */
#include "knowledge/taste/IntelligenceTasteLogic.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace IntelligenceTasteLogic {

using TasteFeedbackLogic::Event;
using TasteFeedbackLogic::TaughtTerm;

namespace {

using JsonCoding::optionalString;
using JsonCoding::requireArray;
using JsonCoding::requireBool;
using JsonCoding::requireDouble;
using JsonCoding::requireString;

// A reading failure of the taste state's own rules; the shared readers throw its base.
struct TasteUnreadable : JsonDecodeError {
    TasteUnreadable()
        : JsonDecodeError(QString())
    {
    }
};

// Writing.

QJsonValue tasteOptional(const std::optional<QString> &text)
{
    // Undefined stands for "write no key", whereas a JSON null would be stored as a value. The
    // result is meant for tasteInsertOptional, which tests for it.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Undefined);
}

// Leaves the object as it is when the value is undefined. Without the test, insert() would remove
// a key that is already there, since Qt treats inserting an undefined value as a removal.
void tasteInsertOptional(QJsonObject &object, const QString &key, const QJsonValue &value)
{
    if (!value.isUndefined())
        object.insert(key, value);
}

QJsonObject eventJson(const Event &event)
{
    // A QSet has no fixed order, so the terms are sorted first; equal events then give the same
    // JSON each time they are written.
    QStringList terms(event.topicTerms.cbegin(), event.topicTerms.cend());
    terms.sort();
    return { { u"at"_s, event.at.seconds }, { u"conversationID"_s, event.conversationID },
        { u"kind"_s, TasteFeedbackLogic::kindName(event.kind) },
        { u"source"_s, TasteFeedbackLogic::sourceName(event.source) },
        { u"topicTerms"_s, QJsonArray::fromStringList(terms) } };
}

// The array keeps the order of the list, and that order carries meaning: pruned() leaves the
// samples newest first, and refreshProfile puts new changes at the front.
template <typename T, typename F>
QJsonArray tasteArray(const QList<T> &items, F toJson)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(toJson(item));
    return array;
}

// Keys are dimension names, so the stored map does not depend on the numeric values of the enum.
// tasteDimensionMap turns the names back.
template <typename T, typename F>
QJsonObject dimensionMap(const QMap<Dimension, T> &map, F toJson)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(dimensionName(it.key()), toJson(it.value()));
    return object;
}

// Reading.

QJsonValue tasteMember(const QJsonObject &object, const QString &key)
{
    // A missing key comes back as undefined, and an explicit null is refused in the same way.
    // Members that may be missing are tested with tasteIsAbsent before they are read.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw TasteUnreadable {};
    return value;
}

bool tasteIsAbsent(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull();
}

qint64 tasteIntegerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        throw TasteUnreadable {};
    const double number = value.toDouble();
    // The number arrives as a double, so it has to prove that it is whole: 3.0 passes as 3, while
    // 3.5 is refused. The bound of 9.0e15 lies just under 2^53 (about 9.007e15), up to which a
    // double holds each integer exactly, and it also keeps the cast to qint64 in range.
    if (std::trunc(number) != number || std::abs(number) > 9.0e15)
        throw TasteUnreadable {};
    return qint64(number);
}

qint64 tasteInteger(const QJsonObject &object, const QString &key)
{
    return tasteIntegerOf(tasteMember(object, key));
}

MemoryTime tasteDate(const QJsonObject &object, const QString &key)
{
    return { requireDouble(object, key) };
}

// E follows from the parse function, so passing scopeFromName makes this a reader of Scope. A
// string that the function does not know is refused just like a value of the wrong type; no
// default takes its place.
template <typename E>
E tasteRaw(const QJsonValue &value, std::optional<E> (*parse)(const QString &))
{
    if (!value.isString())
        throw TasteUnreadable {};
    const std::optional<E> parsed = parse(value.toString());
    if (!parsed)
        throw TasteUnreadable {};
    return *parsed;
}

QJsonObject tasteObject(const QJsonValue &value)
{
    if (!value.isObject())
        throw TasteUnreadable {};
    return value.toObject();
}

// Elements must be objects. One bad element abandons the whole list, because the exception leaves
// the loop and the items read so far are lost.
template <typename T, typename F>
QList<T> tasteRead(const QJsonArray &array, F read)
{
    QList<T> items;
    for (const QJsonValue &value : array)
        items.append(read(tasteObject(value)));
    return items;
}

// An unknown dimension name throws instead of being skipped, so a map is not silently read in
// part. The read function gets the raw value because defaults hold plain strings, while support
// and pins hold objects.
template <typename T, typename F>
QMap<Dimension, T> tasteDimensionMap(const QJsonObject &object, F read)
{
    QMap<Dimension, T> map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const std::optional<Dimension> dimension = dimensionFromName(it.key());
        if (!dimension)
            throw TasteUnreadable {};
        map.insert(*dimension, read(it.value()));
    }
    return map;
}

Event readEvent(const QJsonObject &object)
{
    Event event;
    event.at = tasteDate(object, u"at"_s);
    event.conversationID = requireString(object, u"conversationID"_s);
    event.kind = tasteRaw(tasteMember(object, u"kind"_s), TasteFeedbackLogic::kindFromName);
    event.source = tasteRaw(tasteMember(object, u"source"_s), TasteFeedbackLogic::sourceFromName);
    for (const QJsonValue &term : requireArray(object, u"topicTerms"_s)) {
        if (!term.isString())
            throw TasteUnreadable {};
        // Repeated terms collapse in the set, so a stored list naming the same term twice reads as
        // one term.
        event.topicTerms.insert(term.toString());
    }
    return event;
}

// A pin is an object with exactly one of two keys: {"value":{"_0":"short"}} for a chosen value, or
// {"noPreference":{}} for the explicit wish to have none. contains() also counts a key that holds
// null, which then fails in tasteObject.
Pin readPin(const QJsonValue &value)
{
    const QJsonObject object = tasteObject(value);
    const bool hasValue = object.contains(u"value"_s);
    const bool hasNone = object.contains(u"noPreference"_s);
    if (hasValue == hasNone)
        throw TasteUnreadable {}; // "Invalid number of keys found, expected one."
    if (hasNone) {
        // Called only for its check that the payload is an object; the content is not used.
        tasteObject(object.value(u"noPreference"_s));
        return Pin::noPreference();
    }
    const QJsonObject inner = tasteObject(object.value(u"value"_s));
    return Pin::of(tasteRaw(tasteMember(inner, u"_0"_s), valueFromName));
}

// Reads the version 2 layout and throws at the first misfit, so a partly filled state never
// reaches the caller. Any whole schemaVersion is accepted here, as the comparison with 2 is left
// to decodeState and isReadableFile. Keys that are not asked for are ignored.
State readStateObject(const QJsonObject &object)
{
    State state;
    state.schemaVersion = tasteInteger(object, u"schemaVersion"_s);
    state.ownerID = optionalString(object, u"ownerID"_s);
    state.epoch = tasteInteger(object, u"epoch"_s);
    state.samples = tasteRead<Sample>(requireArray(object, u"samples"_s), [](const QJsonObject &o) {
        Sample sample;
        sample.conversationID = requireString(o, u"conversationID"_s);
        sample.savedAt = tasteDate(o, u"savedAt"_s);
        sample.messages = tasteRead<SampleMessage>(requireArray(o, u"messages"_s), [](const QJsonObject &m) {
            return SampleMessage { tasteInteger(m, u"index"_s), requireString(m, u"text"_s) };
        });
        sample.revision = requireString(o, u"revision"_s);
        sample.sourceApp = optionalString(o, u"sourceApp"_s);
        sample.sourceDomain = optionalString(o, u"sourceDomain"_s);
        return sample;
    });
    state.extractions = tasteRead<Extraction>(requireArray(object, u"extractions"_s), [](const QJsonObject &o) {
        Extraction extraction;
        extraction.conversationID = requireString(o, u"conversationID"_s);
        extraction.revision = requireString(o, u"revision"_s);
        extraction.extractor = requireString(o, u"extractor"_s);
        extraction.runner = tasteRaw(tasteMember(o, u"runner"_s), runnerFromName);
        extraction.evidence = tasteRead<Evidence>(requireArray(o, u"evidence"_s), [](const QJsonObject &e) {
            Evidence evidence;
            evidence.message = tasteInteger(e, u"message"_s);
            evidence.dimension = tasteRaw(tasteMember(e, u"dimension"_s), dimensionFromName);
            evidence.value = tasteRaw(tasteMember(e, u"value"_s), valueFromName);
            evidence.type = tasteRaw(tasteMember(e, u"type"_s), evidenceTypeFromName);
            evidence.scope = tasteRaw(tasteMember(e, u"scope"_s), scopeFromName);
            evidence.topic = optionalString(e, u"topic"_s);
            evidence.quote = requireString(e, u"quote"_s);
            return evidence;
        });
        return extraction;
    });
    state.events = tasteRead<Event>(requireArray(object, u"events"_s), readEvent);
    state.pendingEvents = tasteRead<Event>(requireArray(object, u"pendingEvents"_s), readEvent);
    state.taughtTerms = tasteRead<TaughtTerm>(requireArray(object, u"taughtTerms"_s), [](const QJsonObject &o) {
        // TaughtTerm is filled by position, so these calls must follow its member order. Swapping
        // the first two would still compile, as both are strings.
        return TaughtTerm { requireString(o, u"term"_s), requireString(o, u"conversationID"_s), tasteDate(o, u"at"_s) };
    });
    state.provenance = tasteRead<Provenance>(requireArray(object, u"provenance"_s), [](const QJsonObject &o) {
        return Provenance { requireString(o, u"conversationID"_s), requireBool(o, u"eligible"_s) };
    });
    // A missing or null profile is a normal state, because refreshProfile drops the profile while
    // there are too few samples. Once a profile is there, its members are all required.
    if (!tasteIsAbsent(object, u"profile"_s)) {
        const QJsonObject o = tasteObject(object.value(u"profile"_s));
        Profile profile;
        profile.version = tasteInteger(o, u"version"_s);
        profile.defaults = tasteDimensionMap<Value>(tasteObject(tasteMember(o, u"defaults"_s)),
            [](const QJsonValue &v) { return tasteRaw(v, valueFromName); });
        profile.support = tasteDimensionMap<Support>(tasteObject(tasteMember(o, u"support"_s)), [](const QJsonValue &v) {
            const QJsonObject s = tasteObject(v);
            return Support { tasteInteger(s, u"conversations"_s), tasteRaw(tasteMember(s, u"basis"_s), evidenceTypeFromName) };
        });
        // These lists keep their order, unlike the topic terms of an event, because rankedTopics
        // has sorted them by score.
        const auto strings = [](const QJsonArray &array) {
            QStringList list;
            for (const QJsonValue &v : array) {
                if (!v.isString())
                    throw TasteUnreadable {};
                list.append(v.toString());
            }
            return list;
        };
        profile.fluentTopics = strings(requireArray(o, u"fluentTopics"_s));
        profile.newTopics = strings(requireArray(o, u"newTopics"_s));
        state.profile = profile;
    }
    state.pins = tasteDimensionMap<Pin>(tasteObject(tasteMember(object, u"pins"_s)), readPin);
    state.changes = tasteRead<Change>(requireArray(object, u"changes"_s), [](const QJsonObject &o) {
        Change change;
        change.at = tasteDate(o, u"at"_s);
        change.dimension = tasteRaw(tasteMember(o, u"dimension"_s), dimensionFromName);
        // Each of the three optional members is tested alone: from is unset when the dimension had
        // no value before, to when it lost its value, and basis is recorded only together with to.
        if (!tasteIsAbsent(o, u"from"_s))
            change.from = tasteRaw(o.value(u"from"_s), valueFromName);
        if (!tasteIsAbsent(o, u"to"_s))
            change.to = tasteRaw(o.value(u"to"_s), valueFromName);
        change.conversations = tasteInteger(o, u"conversations"_s);
        if (!tasteIsAbsent(o, u"basis"_s))
            change.basis = tasteRaw(o.value(u"basis"_s), evidenceTypeFromName);
        return change;
    });
    state.announced = requireBool(object, u"announced"_s);
    return state;
}

std::optional<QJsonObject> tasteTopObject(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON with an array at the top is refused too, since the readers look members up by
    // key.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

/// The legacy form: its samples are cleaned and selected again, the user's pins of tone, length and
/// vocabulary and the notice flag carry over.
std::optional<State> migrateLegacyObject(const QJsonObject &object, MemoryTime now)
{
    // One handler covers the whole conversion: a sample of the wrong shape ends the migration
    // instead of losing just that sample. Missing samples, pins or announced keys are accepted and
    // leave the defaults of State in place.
    try {
        State state;
        if (!tasteIsAbsent(object, u"samples"_s)) {
            for (const QJsonValue &value : requireArray(object, u"samples"_s)) {
                const QJsonObject legacy = tasteObject(value);
                const QString conversationID = requireString(legacy, u"conversationID"_s);
                const MemoryTime savedAt = tasteDate(legacy, u"savedAt"_s);
                QList<SampleMessage> candidates;
                qint64 position = 0;
                for (const QJsonValue &message : requireArray(legacy, u"messages"_s)) {
                    if (!message.isString())
                        throw TasteUnreadable {};
                    const QString cleaned = cleanedText(message.toString());
                    if (!cleaned.isEmpty() && !looksPasted(cleaned))
                        candidates.append({ position, cleaned });
                    // The position also advances for rejected messages, so an index names the
                    // place in the legacy list. With three messages of which the middle one looks
                    // pasted, the candidates carry 0 and 2.
                    ++position;
                }
                const QList<SampleMessage> selected = selectMessages(candidates);
                // A conversation without a selected message gets neither a sample nor a provenance
                // entry.
                if (selected.isEmpty())
                    continue;
                // The revision is computed from the selected messages, not from the legacy list,
                // so it belongs to the text that the sample really stores.
                state.samples.append({ conversationID, savedAt, selected, revisionOf(selected), {}, {} });
                state.provenance.append({ conversationID, true });
            }
        }
        if (!tasteIsAbsent(object, u"pins"_s)) {
            const QJsonObject pins = tasteObject(object.value(u"pins"_s));
            for (Dimension dimension : { Dimension::tone, Dimension::length, Dimension::vocabulary }) {
                const QString key = dimensionName(dimension);
                if (tasteIsAbsent(pins, key))
                    continue;
                const QString raw = requireString(pins, key);
                const std::optional<Value> value = valueFromName(raw);
                // An unknown value, or one that belongs to another dimension, costs only this pin:
                // "technical" is kept under vocabulary but skipped under length. A pin that is not
                // a string has already thrown above and ends the migration.
                if (value && allowedValues(dimension).contains(*value))
                    state.pins.insert(dimension, Pin::of(*value));
            }
        }
        if (!tasteIsAbsent(object, u"announced"_s))
            state.announced = requireBool(object, u"announced"_s);
        // Pruning comes first so that the profile is derived from the samples that remain. No
        // extractions or events are carried over, which leaves the casual tone vote as the only
        // one that can shape this first profile.
        return refreshProfile(pruned(std::move(state), now), now);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

} // namespace

// Enums are written by name and times as plain seconds, the forms that tasteRaw and tasteDate read
// back. Optional members leave out their key when unset.
QByteArray encodeState(const State &state)
{
    QJsonObject object {
        { u"schemaVersion"_s, state.schemaVersion },
        { u"epoch"_s, state.epoch },
        { u"samples"_s, tasteArray(state.samples, [](const Sample &sample) {
             QJsonObject o { { u"conversationID"_s, sample.conversationID }, { u"savedAt"_s, sample.savedAt.seconds },
                 { u"messages"_s, tasteArray(sample.messages, [](const SampleMessage &m) {
                      return QJsonObject { { u"index"_s, m.index }, { u"text"_s, m.text } };
                  }) },
                 { u"revision"_s, sample.revision } };
             tasteInsertOptional(o, u"sourceApp"_s, tasteOptional(sample.sourceApp));
             tasteInsertOptional(o, u"sourceDomain"_s, tasteOptional(sample.sourceDomain));
             return o;
         }) },
        { u"extractions"_s, tasteArray(state.extractions, [](const Extraction &extraction) {
             return QJsonObject { { u"conversationID"_s, extraction.conversationID },
                 { u"revision"_s, extraction.revision }, { u"extractor"_s, extraction.extractor },
                 { u"runner"_s, runnerName(extraction.runner) },
                 { u"evidence"_s, tasteArray(extraction.evidence, [](const Evidence &e) {
                      QJsonObject o { { u"message"_s, e.message }, { u"dimension"_s, dimensionName(e.dimension) },
                          { u"value"_s, valueName(e.value) }, { u"type"_s, evidenceTypeName(e.type) },
                          { u"scope"_s, scopeName(e.scope) }, { u"quote"_s, e.quote } };
                      tasteInsertOptional(o, u"topic"_s, tasteOptional(e.topic));
                      return o;
                  }) } };
         }) },
        { u"events"_s, tasteArray(state.events, eventJson) },
        { u"pendingEvents"_s, tasteArray(state.pendingEvents, eventJson) },
        { u"taughtTerms"_s, tasteArray(state.taughtTerms, [](const TaughtTerm &t) {
             return QJsonObject { { u"term"_s, t.term }, { u"conversationID"_s, t.conversationID }, { u"at"_s, t.at.seconds } };
         }) },
        { u"provenance"_s, tasteArray(state.provenance, [](const Provenance &p) {
             return QJsonObject { { u"conversationID"_s, p.conversationID }, { u"eligible"_s, p.eligible } };
         }) },
        { u"pins"_s, dimensionMap(state.pins, [](const Pin &pin) {
             // Mirrors readPin, with the chosen value under "_0" in an inner object. A pin without
             // a value is still written, which keeps "no preference" apart from a dimension that
             // has no pin.
             if (pin.value)
                 return QJsonObject { { u"value"_s, QJsonObject { { u"_0"_s, valueName(*pin.value) } } } };
             return QJsonObject { { u"noPreference"_s, QJsonObject() } };
         }) },
        { u"changes"_s, tasteArray(state.changes, [](const Change &c) {
             QJsonObject o { { u"at"_s, c.at.seconds }, { u"dimension"_s, dimensionName(c.dimension) },
                 { u"conversations"_s, c.conversations } };
             if (c.from)
                 o.insert(u"from"_s, valueName(*c.from));
             if (c.to)
                 o.insert(u"to"_s, valueName(*c.to));
             if (c.basis)
                 o.insert(u"basis"_s, evidenceTypeName(*c.basis));
             return o;
         }) },
        { u"announced"_s, state.announced },
    };
    if (state.ownerID)
        object.insert(u"ownerID"_s, *state.ownerID);
    // No profile means no key, not an empty object; readStateObject would refuse an empty object
    // for its missing members.
    if (state.profile) {
        const Profile &p = *state.profile;
        object.insert(u"profile"_s,
            QJsonObject { { u"version"_s, p.version },
                { u"defaults"_s, dimensionMap(p.defaults, [](Value v) { return valueName(v); }) },
                { u"support"_s, dimensionMap(p.support, [](const Support &s) {
                     return QJsonObject { { u"conversations"_s, s.conversations }, { u"basis"_s, evidenceTypeName(s.basis) } };
                 }) },
                { u"fluentTopics"_s, QJsonArray::fromStringList(p.fluentTopics) },
                { u"newTopics"_s, QJsonArray::fromStringList(p.newTopics) } });
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Gives nullopt both for text that is not a JSON object and for members that do not fit. The
// schema version is read but not judged, so callers probe it first.
std::optional<State> readState(const QByteArray &json)
{
    const std::optional<QJsonObject> object = tasteTopObject(json);
    if (!object)
        return std::nullopt;
    try {
        return readStateObject(*object);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

// The nested optionals tell three cases apart. An empty outer one means that the text is no JSON
// object or its version is not a whole number; a filled outer one with an empty inner one means
// that there is no version, the mark of the legacy layout; otherwise the inner one holds the
// number.
std::optional<std::optional<qint64>> probeVersion(const QByteArray &json)
{
    const std::optional<QJsonObject> object = tasteTopObject(json);
    if (!object)
        return std::nullopt;
    // The inner type has to be spelled out in the return: a bare std::nullopt would empty the
    // outer optional and make a legacy file count as unreadable.
    if (tasteIsAbsent(*object, u"schemaVersion"_s))
        return std::optional<qint64>();
    try {
        return std::optional<qint64>(tasteIntegerOf(object->value(u"schemaVersion"_s)));
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

// Runs the complete read or migration and discards the result, so true means that decodeState gets
// a real state from the same bytes and not its fallback.
bool isReadableFile(const QByteArray &json)
{
    const std::optional<std::optional<qint64>> version = probeVersion(json);
    if (!version)
        return false;
    // The top object can be dereferenced without a test because probeVersion has already parsed
    // the same bytes into an object.
    if (!*version)
        return migrateLegacyObject(*tasteTopObject(json), MemoryTime::now()).has_value();
    return **version == 2 && readState(json).has_value();
}

// Reports no failure: unreadable text, a version other than 2 and a failed migration each end in a
// default State. A caller that must tell this from a stored empty state, for instance before
// overwriting the file, can ask isReadableFile.
State decodeState(const QByteArray &json, MemoryTime now)
{
    const std::optional<std::optional<qint64>> version = probeVersion(json);
    if (!version)
        return State();
    if (!*version)
        return migrateLegacyObject(*tasteTopObject(json), now).value_or(State());
    if (**version != 2)
        return State();
    return readState(json).value_or(State());
}

} // namespace IntelligenceTasteLogic
