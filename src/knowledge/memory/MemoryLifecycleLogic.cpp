#include "knowledge/memory/MemoryLifecycleLogic.h"

#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include "base/json/JsonCoding.h"
#include "base/text/BrainTerms.h"

#include <unicode/regex.h>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace MemoryLifecycleLogic {

using MemoryRecordLogic::Record;

namespace {

QSet<QString> lifecycleTermsWithoutUser(const QString &text)
{
    QSet<QString> terms = BrainLogic::terms(text);
    terms.remove(u"user"_s);
    return terms;
}

// The words ranking searches a memory by: its text, its record's words and its key's words.
QString lifecycleSearchText(const QString &key, const QString &text, const Record *record)
{
    QStringList keyWords;
    static const auto hexOnly = MemoryTextSupport::compilePattern(u"^[0-9a-fA-F]+$"_s);
    for (const QString &piece : key.split(u'_', Qt::SkipEmptyParts)) {
        if (piece.size() > 9 && MemoryTextSupport::findsMatch(hexOnly.get(), piece))
            continue;
        keyWords.append(piece);
    }
    return text + u' ' + (record ? MemoryRecordLogic::recordText(*record) : QString()) + u' ' + keyWords.join(u' ');
}

} // namespace

QString changeKindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::remember:
        return u"remember"_s;
    case ChangeKind::update:
        return u"update"_s;
    case ChangeKind::forget:
        return u"forget"_s;
    }
    return {};
}

std::optional<ChangeKind> changeKindFromName(const QString &raw)
{
    for (ChangeKind kind : { ChangeKind::remember, ChangeKind::update, ChangeKind::forget }) {
        if (changeKindName(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString ChangeError::message() const
{
    switch (kind) {
    case Kind::alreadyKnown:
        return u"Already remembered: \""_s + text + u"\". Nothing was changed."_s;
    case Kind::ambiguous: {
        QStringList lines;
        for (const auto &[key, value] : matches)
            lines.append(u"- key "_s + key + u": "_s + value);
        return u"Several memories match. Call again with `memory` set to one of these keys:\n"_s + lines.join(u'\n');
    }
    case Kind::empty:
        return u"The fact is empty or too short to store."_s;
    case Kind::tooLong:
        return u"Keep a memory to one sentence (under 512 characters)."_s;
    case Kind::noMatch:
        return u"No stored memory matches that. Nothing was changed."_s;
    }
    return {};
}

RetirementProposal retirementFromJson(const QJsonObject &object)
{
    return { JsonCoding::requireString(object, u"retire"_s),
        MemoryRecordLogic::citationFromJson(JsonCoding::requireObject(object, u"evidence"_s)) };
}

QString uniqueKey(const QString &text, const QSet<QString> &taken)
{
    const QString slug = memoryKeySlug(text);
    if (!taken.contains(slug))
        return slug;
    for (qint64 n = 2;; ++n) {
        const QString suffix = u'_' + QString::number(n);
        const QString candidate = MemoryTextSupport::prefix(slug, 64 - suffix.size()) + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}

std::variant<QString, ChangeError> validateFact(const QString &text)
{
    const QString joined = MemoryTextSupport::splitOnNewlines(text).join(u' ');
    const QString cleaned = MemoryTextSupport::splitOnWhitespace(joined).join(u' ');
    const qsizetype length = MemoryTextSupport::length(cleaned);
    if (length < 8)
        return ChangeError { ChangeError::Kind::empty, {}, {} };
    if (length > 512)
        return ChangeError { ChangeError::Kind::tooLong, {}, {} };
    return cleaned;
}

Plan planRemember(const QString &fact, const QMap<QString, QString> &memories)
{
    const auto valid = validateFact(fact);
    if (const auto *error = std::get_if<ChangeError>(&valid))
        return *error;
    const QString cleaned = std::get<QString>(valid);
    const QString normalized = normalizedMemoryText(cleaned);
    for (const QString &stored : memories) {
        if (normalizedMemoryText(stored) == normalized)
            return ChangeError { ChangeError::Kind::alreadyKnown, stored, {} };
    }
    const QStringList keys = memories.keys();
    return Change { ChangeKind::remember, std::nullopt, std::nullopt,
        uniqueKey(cleaned, QSet<QString>(keys.begin(), keys.end())), cleaned };
}

Plan planUpdate(const QString &key, const QString &newText, const QMap<QString, QString> &memories)
{
    const auto stored = memories.constFind(key);
    if (stored == memories.cend())
        return ChangeError { ChangeError::Kind::noMatch, {}, {} };
    const auto valid = validateFact(newText);
    if (const auto *error = std::get_if<ChangeError>(&valid))
        return *error;
    const QString cleaned = std::get<QString>(valid);
    if (normalizedMemoryText(*stored) == normalizedMemoryText(cleaned))
        return ChangeError { ChangeError::Kind::alreadyKnown, *stored, {} };
    const QStringList keys = memories.keys();
    QSet<QString> taken(keys.begin(), keys.end());
    taken.remove(key);
    return Change { ChangeKind::update, key, *stored, uniqueKey(cleaned, taken), cleaned };
}

Plan planForget(const QString &key, const QMap<QString, QString> &memories)
{
    const auto stored = memories.constFind(key);
    if (stored == memories.cend())
        return ChangeError { ChangeError::Kind::noMatch, {}, {} };
    return Change { ChangeKind::forget, key, *stored, std::nullopt, std::nullopt };
}

std::variant<QString, ChangeError> resolveTarget(
    const QString &description, const QMap<QString, QString> &memories, const QMap<QString, Record> &records)
{
    const QString trimmed = MemoryTextSupport::trimmedWhite(description);
    if (memories.contains(trimmed))
        return trimmed;
    const QString normalized = normalizedMemoryText(trimmed);
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        if (normalizedMemoryText(it.value()) == normalized)
            return it.key();
    }
    const QSet<QString> query = lifecycleTermsWithoutUser(trimmed);
    if (query.isEmpty())
        return ChangeError { ChangeError::Kind::noMatch, {}, {} };

    struct Scored {
        QString key;
        QString text;
        double coverage;
    };
    QList<Scored> scored;
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        const auto record = records.constFind(it.key());
        const QSet<QString> terms = BrainLogic::terms(
            lifecycleSearchText(it.key(), it.value(), record != records.cend() ? &*record : nullptr));
        qsizetype covered = 0;
        for (const QString &term : query)
            covered += terms.contains(term) ? 1 : 0;
        const double coverage = double(covered) / double(query.size());
        if (coverage >= 0.5)
            scored.append({ it.key(), it.value(), coverage });
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) {
        if (a.coverage != b.coverage)
            return a.coverage > b.coverage;
        return a.key < b.key;
    });
    if (scored.isEmpty())
        return ChangeError { ChangeError::Kind::noMatch, {}, {} };
    const double second = scored.size() > 1 ? scored[1].coverage : 0.0;
    // A small tolerance keeps a margin of exactly 0.25 (1.0 against 0.75) a clear winner.
    if (scored[0].coverage >= 0.75 && scored[0].coverage - second >= 0.25 - 1e-9)
        return scored[0].key;
    ChangeError error { ChangeError::Kind::ambiguous, {}, {} };
    for (qsizetype i = 0; i < scored.size() && i < 5; ++i)
        error.matches.append({ scored[i].key, scored[i].text });
    return error;
}

QStringList replacedKeys(
    const QList<Record> &accepted, const QMap<QString, Record> &records, const QMap<QString, QString> &plainMemories)
{
    if (accepted.isEmpty())
        return {};
    static const auto worksAt = MemoryTextSupport::compilePattern(u"^(?:works|is working) (?:at|for) (.+)$"_s);
    static const auto livesIn = MemoryTextSupport::compilePattern(u"^(?:lives|is living|is based|resides) in (.+)$"_s);
    QSet<QString> newKeys;
    for (const Record &record : accepted)
        newKeys.insert(record.key);
    QStringList result;
    const auto add = [&](const QString &key) {
        if (!result.contains(key))
            result.append(key);
    };

    QList<std::pair<QString, QString>> plain;
    for (auto it = plainMemories.cbegin(); it != plainMemories.cend(); ++it)
        plain.append({ it.key(), it.value() });
    std::sort(plain.begin(), plain.end());

    for (const Record &incoming : accepted) {
        if (incoming.predicate != MemoryRecordLogic::Predicate::worksAt
            && incoming.predicate != MemoryRecordLogic::Predicate::livesIn)
            continue;
        const QString subject = MemoryRecordLogic::foldedText(incoming.subject);
        const QString identity = MemoryRecordLogic::factIdentity(incoming);
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            if (newKeys.contains(it.key()) || it->predicate != incoming.predicate
                || MemoryRecordLogic::foldedText(it->subject) != subject)
                continue;
            if (MemoryRecordLogic::factIdentity(*it) != identity)
                add(it.key());
        }
        if (subject != u"user"_s)
            continue;
        for (const auto &[key, text] : plain) {
            if (newKeys.contains(key) || result.contains(key))
                continue;
            const QString normalized = normalizedMemoryText(text);
            std::optional<MemoryRecordLogic::Predicate> predicate;
            std::optional<QString> value;
            if ((value = MemoryTextSupport::firstGroup(worksAt.get(), normalized)))
                predicate = MemoryRecordLogic::Predicate::worksAt;
            else if ((value = MemoryTextSupport::firstGroup(livesIn.get(), normalized)))
                predicate = MemoryRecordLogic::Predicate::livesIn;
            if (!predicate)
                continue;
            const QString captured = value->trimmed();
            if (captured.isEmpty() || *predicate != incoming.predicate)
                continue;
            if (!MemoryRecordLogic::containsPhrase(incoming.object, captured)
                && !MemoryRecordLogic::containsPhrase(captured, incoming.object))
                add(key);
        }
    }
    return result;
}

QStringList retiredKeys(const QList<RetirementProposal> &proposals, const QList<MemoryRecordLogic::Source> &sources,
    const QString &conversationID, const QStringList &candidateKeys, const QMap<QString, QString> &memories,
    const QMap<QString, Record> &records)
{
    static const auto cue = MemoryTextSupport::compilePattern(
        u"(?i)\\b(no longer|not any ?more|anymore|stopped|quit|left|moved (away|out)|don'?t (use|work|live)|do not (use|work|live)|used to|gave up|switched (away|from)|cancell?ed|ended)\\b"_s);
    QStringList result;
    for (qsizetype i = 0; i < proposals.size() && i < 4; ++i) {
        const RetirementProposal &proposal = proposals[i];
        const QString &key = proposal.retire;
        if (!candidateKeys.contains(key) || !memories.contains(key) || result.contains(key))
            continue;
        const std::optional<MemoryRecordLogic::Evidence> evidence = MemoryRecordLogic::quoteSupports(
            proposal.evidence.message, proposal.evidence.quote, sources, conversationID);
        if (!evidence || !MemoryTextSupport::findsMatch(cue.get(), evidence->quote))
            continue;
        const auto record = records.constFind(key);
        const QSet<QString> memoryTerms = lifecycleTermsWithoutUser(
            record != records.cend() ? MemoryRecordLogic::recordText(*record) : memories.value(key));
        if (memoryTerms.intersects(BrainLogic::terms(evidence->quote)))
            result.append(key);
    }
    return result;
}

QString monthYearLabel(const QDate &date)
{
    static const char *const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    if (!date.isValid() || date.month() < 1 || date.month() > 12)
        return {};
    return QString::fromLatin1(months[date.month() - 1]) + u' ' + QString::number(date.year());
}

} // namespace MemoryLifecycleLogic
