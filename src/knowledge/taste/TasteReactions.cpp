/*
 * Reads a user's message against the answer before it and turns it into feedback: a wish for a
 * simpler, longer or otherwise different answer, or a question about a term that answer used.
 * detectReaction combines two sources, the ordered phrase patterns and askedTerm, and checks the
 * term with usesTerm. recordingTaughtTerm maintains a list of taught terms, which adoptedTerms
 * searches when a message comes from another conversation. Apart from patterns compiled once,
 * nothing is stored here: lists go in and new lists come out.
 */
#include "knowledge/taste/TasteReactions.h"

#include "knowledge/taste/IntelligenceTasteLogic.h"

#include "knowledge/brain/BrainTextSupport.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace TasteFeedbackLogic {

namespace {

using CompiledReaction = std::pair<Kind, std::shared_ptr<const icu::RegexPattern>>;

// List order is priority, because detectReaction stops at the first match: "shorter and simpler
// please" counts as simpler. The patterns are written in lowercase, so the text must be lowercased
// before matching.
const QList<CompiledReaction> &reactionPatterns()
{
    static const QList<std::pair<Kind, QString>> sources {
        { Kind::simpler,
            u"\\b(simpler|simplify|simply put|in simple (terms|words)|plain english|in english|eli5|explain like "
            "i'?m (5|five)|dumb (it|this|that) down|layman'?s terms|less jargon|too technical)\\b"_s },
        { Kind::explainBasics,
            u"\\b(i'?m|im) (so |still |a bit |kinda )?(confused|lost)\\b|\\bi (don'?t|dont) (get|understand) "
            "(it|that|this|what)\\b|\\bdidn'?t understand\\b|\\bwent over my head\\b|\\bwhat do you mean\\b|\\bwhat "
            "does (that|this) mean\\b"_s },
        { Kind::skipBasics,
            u"^(i know|i already know)( (that|this|how( to)?|the basics))?[.!, ]*$|\\bskip (the )?basics\\b|\\bi "
            "know the basics\\b|\\bjust (give|show) me the code\\b|\\bno need to explain\\b|\\bdon'?t (need to "
            ")?explain (that|the basics)\\b|\\bi'?m (an? )?(expert|engineer|developer)\\b.*\\bskip\\b"_s },
        { Kind::moreTechnical, u"\\b(be )?more technical\\b|\\buse the (proper|technical|real) terms?\\b|\\bless dumbed down\\b"_s },
        { Kind::shorter,
            u"\\b(tl;?dr|too long|shorter|keep it short|be (more )?brief|shorter version|too much text|in one "
            "(line|sentence))\\b"_s },
        { Kind::longer,
            u"\\b(more detail(s|ed)?|go deeper|elaborate|explain more|expand on (that|this|it)|in (more )?depth|say "
            "more)\\b"_s },
    };
    static const QList<CompiledReaction> compiled = [] {
        QList<CompiledReaction> list;
        for (const auto &[kind, pattern] : sources)
            list.append({ kind, MemoryTextSupport::compilePattern(pattern) });
        return list;
    }();
    return compiled;
}

} // namespace

std::optional<QString> askedTerm(const QString &text)
{
    // Tried first, since it needs the closing "mean": "what does eventual consistency even mean"
    // gives "eventual consistency". The lazy group stops as early as it can, which leaves "even"
    // out of the term.
    static const auto patternA = MemoryTextSupport::compilePattern(
        u"\\bwhat(?:'s|s| is| are| does| do)\\s+(?:an?\\s+|the\\s+)?[\"'“]?([a-z0-9][a-z0-9 +#.\\-]{0,40}?)[\"'”]?\\s+(?:even\\s+)?mean\\b"_s);
    // Tied to the end of the text, so "what is a mutex?" gives "mutex", while a question that runs
    // on past 41 characters gives nothing.
    static const auto patternB = MemoryTextSupport::compilePattern(
        u"\\bwhat(?:'s|s| is| are)\\s+(?:an?\\s+|the\\s+)?[\"'“]?([a-z0-9][a-z0-9 +#.\\-]{0,40}?)[\"'”]?\\s*\\?*$"_s);
    const QString lowered = MemoryTextSupport::lower(text);
    for (const auto *pattern : { patternA.get(), patternB.get() }) {
        std::optional<QString> found = MemoryTextSupport::firstGroup(pattern, lowered);
        if (!found)
            continue;
        QString term = *found;
        // Plus and hash signs are not trimmed, so "c++" and "c#" stay whole.
        const auto trimmable = [](QChar c) { return c == u' ' || c == u'.' || c == u'-' || c == u'?'; };
        while (!term.isEmpty() && trimmable(term.front()))
            term.remove(0, 1);
        while (!term.isEmpty() && trimmable(term.back()))
            term.chop(1);
        // A bare pronoun names no term. The loop goes on to the second pattern instead of giving
        // up.
        if (term.isEmpty() || QStringList { u"that"_s, u"this"_s, u"it"_s, u"you"_s, u"they"_s }.contains(term))
            continue;
        if (IntelligenceTasteLogic::isUsableTopic(term))
            return term;
    }
    return std::nullopt;
}

bool usesTerm(const QString &text, const QString &term)
{
    // Lookarounds replace \b because a term may end in a symbol: \b would not match between "c++"
    // and a space. Escaping makes such symbols literal.
    const QRegularExpression pattern(u"(?<![A-Za-z0-9])"_s + QRegularExpression::escape(term) + u"(?![A-Za-z0-9])"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

std::optional<Reaction> detectReaction(const QString &message, const std::optional<QString> &previousAnswer)
{
    if (!previousAnswer || previousAnswer->isEmpty())
        return std::nullopt;
    const QString text = BrainText::trimAll(MemoryTextSupport::lower(message));
    if (text.isEmpty() || BrainText::wordsKeeping(text, u"'").size() > 30)
        return std::nullopt;
    // A term the previous answer did not use is a new question, not a reaction to that answer, so
    // it is dropped before the patterns run.
    std::optional<QString> term = askedTerm(text);
    if (term && !usesTerm(*previousAnswer, *term))
        term.reset();
    for (const auto &[kind, pattern] : reactionPatterns()) {
        if (!MemoryTextSupport::findsMatch(pattern.get(), text))
            continue;
        // The term travels only with explainBasics. "What does idempotent mean in simple words?"
        // yields simpler with no term.
        return Reaction { kind, kind == Kind::explainBasics ? term : std::nullopt };
    }
    if (term)
        return Reaction { Kind::explainBasics, term };
    return std::nullopt;
}

QList<TaughtTerm> recordingTaughtTerm(
    const QString &term, const QString &conversationID, MemoryTime at, const QList<TaughtTerm> &terms)
{
    // Teaching a term again moves it to the front with its new conversation and time. The
    // comparison is case-sensitive, and askedTerm returns lowercase terms.
    QList<TaughtTerm> recorded { { term, conversationID, at } };
    for (const TaughtTerm &old : terms) {
        if (old.term != term)
            recorded.append(old);
    }
    if (recorded.size() > 50)
        recorded.resize(50);
    return recorded;
}

QList<TaughtTerm> adoptedTerms(const QString &message, const QList<TaughtTerm> &terms, const QString &conversationID)
{
    if (askedTerm(message))
        return {};
    QList<TaughtTerm> adopted;
    for (const TaughtTerm &taught : terms) {
        // Using a term in the conversation that taught it is no sign of adoption, so those entries
        // are passed over.
        if (taught.conversationID != conversationID && usesTerm(message, taught.term))
            adopted.append(taught);
    }
    return adopted;
}

QList<Event> prunedEvents(QList<Event> events, MemoryTime now)
{
    // 5184000 seconds are 60 days; an event exactly that old stays.
    events.removeIf([now](const Event &event) { return now.seconds - event.at.seconds > 5184000; });
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.at > b.at; });
    // Cutting after the sort makes the oldest events the ones that go.
    if (events.size() > 200)
        events.resize(200);
    return events;
}

} // namespace TasteFeedbackLogic
