/*
 * Holds the refiner's decisions that need no model: whether to ask, what to ask, what to remember
 * it under and how to apply the answer. promptScreenText() feeds both the prompt and the cache
 * key, so the key covers exactly the screen text the model was shown. The line format requested by
 * refinementPrompt() is the one IntentRefinementParser reads, so the two must change together.
 * makeOutcome() then lays the parsed answer over the keyword suggestion.
 */
#include "suggestions/IntentRefinerLogic.h"

using namespace Qt::StringLiterals;

namespace IntentRefinerLogic {

namespace {

bool separatesWords(char16_t c)
{
    return c == u' ' || c == u'\t' || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

int refinementWordCount(const QString &text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        // Counts the step from separator to word, so runs of spaces and empty lines add nothing
        // and a blank text gives 0.
        if (separatesWords(c.unicode())) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

// The first `count` non-empty entries among the first `consider`.
QStringList firstNonEmpty(const QStringList &values, int consider)
{
    QStringList kept;
    // The cut comes before the filter, so empty entries use up places: "", "Send", "Save", "Help"
    // with 3 considered gives only "Send" and "Save".
    for (const QString &value : values.mid(0, consider)) {
        if (!value.isEmpty())
            kept.append(value);
    }
    return kept;
}

} // namespace

bool shouldRefine(const QString &screenText, const std::optional<DetectedIntent> &detected)
{
    // A form suggestion is kept as the keyword pass made it, since the model may not answer with
    // that kind. Any other detected kind is refined however short the text is.
    if (detected)
        return detected->kind != DetectedIntent::Kind::form;
    // With nothing detected the screen needs at least 25 words.
    return refinementWordCount(screenText) > 24;
}

QString promptScreenText(const QString &screenText)
{
    using namespace IntentRefinementParser;
    QStringList lines;
    for (const QString &piece : screenText.split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = trimBlanks(piece);
        if (!line.isEmpty())
            lines.append(line);
    }
    const QString joined = lines.join(u'\n');
    const int length = graphemeCount(joined);
    if (length <= 1000)
        return joined;
    // The text is longer than 700 + 300 here, so head and tail can't overlap. At 1200 characters
    // the head is 1 to 700, the tail 901 to 1200, and the 200 between them become the ellipsis
    // line.
    const QString head = graphemePrefix(joined, 700);
    // The last 300 characters: everything after the first (length - 300).
    const QString tail = joined.mid(graphemePrefix(joined, length - 300).size());
    return head + u"\n\u2026\n"_s + tail;
}

QString cacheKey(const QString &appName, const QString &screenText, const std::optional<DetectedIntent::Kind> &kind)
{
    const QString kindText = kind ? DetectedIntent::rawValue(*kind) : u"-"_s;
    // U+0001 keeps the parts from running into each other, and "-" can't be mistaken for a kind's
    // raw value. Two long screens that differ only in the omitted middle get the same key.
    return appName + QChar(0x0001) + kindText + QChar(0x0001) + promptScreenText(screenText);
}

QString refinementPrompt(const QString &appName, const std::optional<QString> &sourceDomain,
    const QString &screenText, const QStringList &fieldLabels, const QStringList &buttonTitles,
    const std::optional<DetectedIntent::Kind> &kind)
{
    QString prompt = u"You look at what is on the user's screen and name the one action worth offering them.\n\n"_s;
    prompt += u"App: "_s + appName;
    if (sourceDomain && !sourceDomain->isEmpty())
        prompt += u" \u2014 "_s + *sourceDomain;
    // Empty labels are dropped, and the line is left out altogether when none remain, so the model
    // sees no heading without content.
    const QStringList labels = firstNonEmpty(fieldLabels, 8);
    if (!labels.isEmpty())
        prompt += u"\nInput fields: "_s + labels.join(u", "_s);
    const QStringList titles = firstNonEmpty(buttonTitles, 3);
    if (!titles.isEmpty())
        prompt += u"\nButtons: "_s + titles.join(u", "_s);
    if (kind)
        prompt += u"\nA quick keyword pass guessed this is: "_s + DetectedIntent::rawValue(*kind)
            + u". Correct it if it's wrong."_s;
    prompt += u"\n\nOn screen:\n<<<\n"_s;
    prompt += promptScreenText(screenText);
    prompt += u"\n>>>\n\nAnswer with ONE line and nothing else, three fields separated by |:\nkind|label|subject\n\n"
              u"kind \u2014 exactly one of: "_s;
    // Comes from allKinds(), so a new kind is offered to the model without a change here.
    QStringList offered;
    for (const DetectedIntent::Kind each : DetectedIntent::allKinds()) {
        if (each != DetectedIntent::Kind::form)
            offered.append(DetectedIntent::rawValue(each));
    }
    prompt += offered.join(u", "_s);
    // The first entry continues the list of kinds, giving "error, chat, email, meeting, code,
    // document, none"; the joins supply the line ends, and the empty strings become blank lines.
    const QStringList closing {
        u", none"_s,
        u"label \u2014 the offer, under 8 words, starting with a verb. Name what is actually on this screen: who "
        u"wrote, what failed, what the document is about. Never generic wording like \"this conversation\", \"this "
        u"page\", or \"this email\"."_s,
        u"subject \u2014 what this screen is about, under 15 words. A description, never an instruction."_s,
        QString(),
        u"Every word of the label and subject must come from the screen above."_s,
        u"Answer none|none|none when the screen is a menu, a settings pane, an empty window, or anything else where "
        u"an offer would just be noise."_s,
        QString(),
        u"Answer:"_s,
    };
    prompt += closing.join(u'\n');
    return prompt;
}

Outcome makeOutcome(const IntentRefinement &refinement, const std::optional<DetectedIntent> &detected, const QString &appName)
{
    // No kind means the model declined: the outcome is marked so and carries no suggestion, unlike
    // the none that refine() gives for having no opinion.
    if (!refinement.kind)
        return Outcome { true, std::nullopt };
    // When the model agrees on the kind, the detected suggestion is the base, so its own detail
    // and prompt survive where the answer is silent. A different kind starts from that kind's
    // standard content, because the old prompt would ask for the wrong thing.
    DetectedIntent base = detected && detected->kind == *refinement.kind ? *detected
                                                                         : DetectedIntent::defaultIntent(*refinement.kind);
    if (refinement.label)
        base.label = *refinement.label;
    if (refinement.focus) {
        base.detail = *refinement.focus;
        // The parser has already replaced double quotes in the focus with spaces, so the pair
        // added here encloses all of it.
        base.prompt += u"\n\nFor context, what's on screen is about: \""_s + *refinement.focus + u"\"."_s;
    }
    return Outcome { false, base.withSourceApp(appName) };
}

} // namespace IntentRefinerLogic
