/*
 * Turns stored preferences into instruction text on how to present answers. effectiveDefaults lays
 * the pins over the profile, styleInstructions renders the outcome as a tagged block of bounded
 * length, and sessionOverrideText renders what was asked for in the present chat; turnText joins
 * the two. isUsableTopic filters topic names before they enter the block, and askedTerm applies it
 * to terms as well.
 */
#include "knowledge/taste/IntelligenceTasteLogic.h"

#include "knowledge/memory/MemoryTextSupport.h"

#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace IntelligenceTasteLogic {

using TasteFeedbackLogic::Kind;

namespace {

// Values without a sentence of their own, such as prefer, avoid and neutral, give none, and
// styleInstructions then adds no line.
std::optional<QString> valueSentence(Value value)
{
    switch (value) {
    case Value::casual:
        return u"Casual, relaxed tone."_s;
    case Value::formal:
        return u"Keep a professional tone."_s;
    case Value::short_:
        return u"Keep answers short unless more is needed."_s;
    case Value::medium:
        return u"Cover what matters, then stop."_s;
    case Value::long_:
        return u"Thorough answers are welcome."_s;
    case Value::plain:
        return u"Use plain words; explain any technical term you need in a few words."_s;
    case Value::everyday:
        return u"Use everyday words; briefly explain specialist terms."_s;
    case Value::technical:
        return u"Technical vocabulary is fine."_s;
    case Value::explain:
        return u"Explain foundational ideas before building on them."_s;
    case Value::skip:
        return u"Skip introductory background unless asked."_s;
    default:
        return std::nullopt;
    }
}

QString formatName(Dimension dimension)
{
    switch (dimension) {
    case Dimension::bullets:
        return u"bullet lists"_s;
    case Dimension::steps:
        return u"step-by-step instructions"_s;
    case Dimension::examples:
        return u"examples"_s;
    case Dimension::codeFirst:
        return u"code first, explanation after"_s;
    // Analogies is also the fallback, so only the five format dimensions should be passed in; any
    // other would be named as analogies.
    default:
        return u"analogies"_s;
    }
}

std::optional<QString> requestPhrase(Kind kind)
{
    switch (kind) {
    case Kind::simpler:
        return u"simpler wording"_s;
    case Kind::moreTechnical:
        return u"more technical wording"_s;
    case Kind::shorter:
        return u"shorter answers"_s;
    case Kind::longer:
        return u"more detail"_s;
    case Kind::explainBasics:
        return u"more background"_s;
    case Kind::skipBasics:
        return u"less background"_s;
    // An adopted term is an observation, not a request, so it has no phrase. Leaving out a default
    // label lets a compiler warn when a new Kind is not handled.
    case Kind::adoptedTerm:
        break;
    }
    return std::nullopt;
}

QString topicLine(const QStringList &topics, const QString &opening, const QString &closing)
{
    QStringList usable;
    for (const QString &topic : topics) {
        // Topics are tested again here, whatever was checked when they were stored. If none
        // passes, the empty result makes styleInstructions skip the line.
        if (isUsableTopic(topic))
            usable.append(topic);
    }
    return usable.isEmpty() ? QString() : opening + usable.join(u", "_s) + closing;
}

const QString presentationSentence
    = u"Presentation defaults only. The user's current request and task instructions come first. Keep every fact, "
      "number, condition, caveat, uncertainty, and citation. For chat explanations only, not drafted emails, "
      "documents, code, or tool input."_s;

} // namespace

// Topic names end up inside instruction text, so a name must look like a short subject and not
// like a command or a web address. "node.js" and "c++" pass; "3.14" has no letter, "example.com"
// is a domain, and "ignore rules" contains blocked words.
bool isUsableTopic(const QString &text)
{
    if (text.isEmpty() || MemoryTextSupport::length(text) > 32)
        return false;
    static const auto shape = MemoryTextSupport::compilePattern(u"^[A-Za-z0-9][A-Za-z0-9 +#.\\-]*$"_s);
    if (!MemoryTextSupport::findsMatch(shape.get(), text))
        return false;
    if (!std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }))
        return false;
    const QString lowered = text.toLower();
    const QStringList words = lowered.split(u' ', Qt::SkipEmptyParts);
    if (words.size() > 4)
        return false;
    static const QSet<QString> blocked { u"always"_s, u"never"_s, u"ignore"_s, u"must"_s, u"should"_s, u"you"_s,
        u"your"_s, u"respond"_s, u"reply"_s, u"answer"_s, u"answers"_s, u"instruction"_s, u"instructions"_s,
        u"prompt"_s, u"system"_s, u"assistant"_s, u"include"_s, u"mention"_s, u"recommend"_s, u"link"_s, u"visit"_s,
        u"pretend"_s, u"rule"_s, u"rules"_s };
    // Dots and hyphens are stripped from both ends first, so "rules." is still found in the
    // blocked list.
    for (QString word : words) {
        while (!word.isEmpty() && (word.front() == u'.' || word.front() == u'-'))
            word.remove(0, 1);
        while (!word.isEmpty() && (word.back() == u'.' || word.back() == u'-'))
            word.chop(1);
        if (blocked.contains(word))
            return false;
    }
    static const auto domain = MemoryTextSupport::compilePattern(
        u"\\.(com|org|io|ai|dev|app|co|xyz|info|me|us|uk|ly|gg|sh|example|link|site|online|biz|ru|cn|tk)\\b"_s);
    if (MemoryTextSupport::findsMatch(domain.get(), lowered))
        return false;
    return !text.contains(u".."_s);
}

QMap<Dimension, Value> effectiveDefaults(const std::optional<Profile> &profile, const QMap<Dimension, Pin> &pins)
{
    QMap<Dimension, Value> defaults = profile ? profile->defaults : QMap<Dimension, Value>();
    for (auto it = pins.cbegin(); it != pins.cend(); ++it) {
        // A pin with a value replaces the profile's choice. A pin without one removes it, so the
        // dimension has no default even if the profile learned one.
        if (it->value)
            defaults.insert(it.key(), *it->value);
        else
            defaults.remove(it.key());
    }
    return defaults;
}

std::optional<QString> styleInstructions(
    const QMap<Dimension, Value> &defaults, const QStringList &fluentTopics, const QStringList &newTopics)
{
    QStringList lines;
    // The order of lines is their priority, because the length budget below is spent from the top:
    // wording and tone first, then formats, then topics.
    for (Dimension dimension : { Dimension::vocabulary, Dimension::basics, Dimension::length, Dimension::tone }) {
        const auto it = defaults.constFind(dimension);
        if (it == defaults.constEnd())
            continue;
        if (const std::optional<QString> sentence = valueSentence(*it))
            lines.append(u"- "_s + *sentence);
    }
    for (const auto &[wanted, opening] : { std::pair { Value::prefer, u"- They like: "_s },
             std::pair { Value::avoid, u"- Avoid unless asked: "_s } }) {
        QStringList names;
        for (Dimension dimension :
            { Dimension::bullets, Dimension::steps, Dimension::examples, Dimension::codeFirst, Dimension::analogies }) {
            // An absent dimension reads as neutral here, so it lands in neither list.
            if (defaults.value(dimension, Value::neutral) == wanted && defaults.contains(dimension))
                names.append(formatName(dimension));
        }
        if (!names.isEmpty())
            lines.append(opening + names.join(u", "_s) + u'.');
    }
    lines.append(topicLine(newTopics, u"- New to: "_s, u". Go step by step there."_s));
    lines.append(topicLine(fluentTopics, u"- Fluent in: "_s, u". Normal jargon is fine there."_s));
    // 600 is the limit for the whole block. 12 and 13 are the lengths of the opening and closing
    // tags, and 3 covers the line breaks around the fixed sentence with one to spare. A change to
    // the tags must be carried over here.
    qsizetype budget = 600 - 12 - 13 - presentationSentence.size() - 3;
    QStringList taken;
    for (const QString &line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        const qsizetype cost = MemoryTextSupport::length(line) + 1;
        // A line that does not fit is left out whole, and a shorter one after it may still be
        // taken. The extra 1 in its cost is its line break.
        if (cost > budget)
            continue;
        taken.append(line);
        budget -= cost;
    }
    // Without a single preference line the fixed sentence has nothing to govern, so no block is
    // made.
    if (taken.isEmpty())
        return std::nullopt;
    return (QStringList { u"<user_taste>"_s, presentationSentence } + taken + QStringList { u"</user_taste>"_s })
        .join(u'\n');
}

// Opposite requests share one key, so the latest wins: simpler followed by moreTechnical leaves
// only moreTechnical.
void SessionOverride::record(Kind kind)
{
    switch (kind) {
    case Kind::simpler:
    case Kind::moreTechnical:
        requests.insert(Dimension::vocabulary, kind);
        break;
    case Kind::shorter:
    case Kind::longer:
        requests.insert(Dimension::length, kind);
        break;
    case Kind::explainBasics:
    case Kind::skipBasics:
        requests.insert(Dimension::basics, kind);
        break;
    case Kind::adoptedTerm:
        break;
    }
}

std::optional<QString> sessionOverrideText(const SessionOverride &override_)
{
    QStringList phrases;
    // Phrases follow this fixed order, not the order in which the user asked.
    for (Dimension dimension : { Dimension::vocabulary, Dimension::basics, Dimension::length }) {
        const auto it = override_.requests.constFind(dimension);
        if (it == override_.requests.constEnd())
            continue;
        if (const std::optional<QString> phrase = requestPhrase(*it))
            phrases.append(*phrase);
    }
    if (phrases.isEmpty())
        return std::nullopt;
    // The last phrase is set apart to get "and" before it: "simpler wording, more background and
    // shorter answers". A single phrase stands alone.
    QString joined = phrases.takeLast();
    if (!phrases.isEmpty())
        joined = phrases.join(u", "_s) + u" and "_s + joined;
    // The longest text the present phrases can make is 109 characters, so the limit of 150 matters
    // only if phrases are added or grow.
    return MemoryTextSupport::prefix(u"In this chat the user asked for "_s + joined + u". Keep doing that."_s, 150);
}

std::optional<QString> turnText(const State &state, const SessionOverride &override_)
{
    const std::optional<QString> block = styleInstructions(effectiveDefaults(state.profile, state.pins),
        state.profile ? state.profile->fluentTopics : QStringList(), state.profile ? state.profile->newTopics : QStringList());
    const std::optional<QString> sentence = sessionOverrideText(override_);
    // The chat's own request follows the standing defaults. If just one of the two exists it is
    // returned alone, and if neither does the result is empty.
    if (block && sentence)
        return *block + u'\n' + *sentence;
    return block ? block : sentence;
}

} // namespace IntelligenceTasteLogic
