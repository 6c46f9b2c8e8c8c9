/*
 * Sorts a request into maths, compose or general by matching lowercased text against fixed word
 * lists, and derives screenshot detail and reasoning effort from that. `mathProblemSignals`
 * combines scores of the request and the screen, and a maths verdict reaches the `TurnPlan`
 * constructor as `isMath`, where it outranks the compose check. The finished plan then feeds
 * `resolveReasoningEffort`. Some lists are matched as substrings and others as whole words, so a
 * new entry must suit the way its list is searched.
 */
#include "conversation/TurnPlan.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

QString rawValue(TurnTask task)
{
    switch (task) {
    case TurnTask::compose:
        return u"compose"_s;
    case TurnTask::math:
        return u"math"_s;
    case TurnTask::general:
        return u"general"_s;
    }
    return {};
}

QString rawValue(ScreenshotDetail detail)
{
    return detail == ScreenshotDetail::layout ? u"layout"_s : u"full"_s;
}

QString rawValue(ReasoningChoice choice)
{
    switch (choice) {
    case ReasoningChoice::automatic:
        return u"auto"_s;
    case ReasoningChoice::low:
        return u"low"_s;
    case ReasoningChoice::medium:
        return u"medium"_s;
    case ReasoningChoice::high:
        return u"high"_s;
    }
    return {};
}

std::optional<ReasoningChoice> reasoningChoiceFromRawValue(const QString &raw)
{
    // Searches through `rawValue`, so the spellings are kept in one place. A new choice must be
    // added to this list as well, or its text will not be recognised. The comparison is
    // case-sensitive.
    for (const auto choice :
        { ReasoningChoice::automatic, ReasoningChoice::low, ReasoningChoice::medium, ReasoningChoice::high }) {
        if (rawValue(choice) == raw)
            return choice;
    }
    return std::nullopt;
}

namespace {

// Substring search, case-sensitive: the callers pass lowercased text and the lists are in lower
// case.
bool containsAny(const QString &text, const QStringList &needles)
{
    return std::any_of(needles.cbegin(), needles.cend(), [&](const QString &n) { return text.contains(n); });
}

// Counts how many different needles occur, not how often: "simplify" written twice counts once.
// Overlapping entries both count, so "dy/dx" gives 2 because it also contains "dx".
int countContained(const QString &text, const QStringList &needles)
{
    return int(std::count_if(needles.cbegin(), needles.cend(), [&](const QString &n) { return text.contains(n); }));
}

// One hit is enough for the full 2 points, and further hits add nothing.
const QStringList &strongSigns()
{
    static const QStringList list { u"∫"_s, u"∮"_s, u"∑"_s, u"∏"_s, u"√"_s, u"∂"_s, u"∇"_s, u"≠"_s, u"≤"_s, u"≥"_s,
        u"±"_s, u"≈"_s, u"∞"_s, u"∈"_s, u"∀"_s, u"∃"_s, u"integral"_s, u"integrate"_s, u"integration"_s,
        u"antiderivative"_s, u"derivative"_s, u"differentiate"_s, u"differentiation"_s, u"differential"_s,
        u"logarithm"_s, u"quadratic"_s, u"polynomial"_s, u"factorial"_s, u"binomial"_s, u"eigenvalue"_s,
        u"eigenvector"_s, u"determinant"_s, u"trigonometry"_s, u"trigonometric"_s, u"hypotenuse"_s, u"asymptote"_s,
        u"calculus"_s, u"algebra"_s, u"theorem"_s, u"riemann"_s, u"taylor series"_s, u"maclaurin"_s, u"l'hopital"_s,
        u"l'hôpital"_s, u"permutation"_s, u"combinatoric"_s, u"definite integral"_s, u"indefinite integral"_s,
        u"partial fraction"_s, u"\\int"_s, u"\\frac"_s, u"\\sum"_s, u"\\sqrt"_s, u"\\lim"_s, u"\\cdot"_s, u"\\alpha"_s,
        u"\\theta"_s };
    return list;
}

// Each entry found adds a point of its own. The trailing space in "lim " keeps it from matching
// "limit".
const QStringList &taskWords()
{
    static const QStringList list { u"solve for"_s, u"solve this"_s, u"solve it"_s, u"step by step"_s,
        u"show your work"_s, u"show the steps"_s, u"equation"_s, u"inequality"_s, u"expression"_s, u"simplify"_s,
        u"factorise"_s, u"factorize"_s, u"evaluate"_s, u"compute"_s, u"numerator"_s, u"denominator"_s, u"coefficient"_s,
        u"substitute"_s, u"prove that"_s, u"proof"_s, u"converge"_s, u"diverge"_s, u"problem set"_s, u"homework"_s,
        u"worksheet"_s, u"exam"_s, u"midterm"_s, u"quiz"_s, u"sin("_s, u"cos("_s, u"tan("_s, u"log("_s, u"ln("_s,
        u"lim "_s, u"dx"_s, u"dy/dx"_s, u"f(x)"_s, u"g(x)"_s };
    return list;
}

// Words also common outside maths, so they count only on top of a score that is already above 0.
const QStringList &topicWords()
{
    static const QStringList list { u"matrix"_s, u"vector"_s, u"graph"_s, u"slope"_s, u"tangent"_s, u"series"_s,
        u"sequence"_s, u"probability"_s, u"variance"_s, u"median"_s, u"geometry"_s, u"angle"_s, u"radius"_s };
    return list;
}

// Each entry found takes a point off, up to 3. The trailing spaces matter: "func " does not match
// "function".
const QStringList &programmingSigns()
{
    static const QStringList list { u"func "_s, u"def "_s, u"const "_s, u"import "_s, u"return "_s, u"class "_s,
        u"=>"_s, u"();"_s, u"null"_s, u"undefined"_s, u"compile"_s, u"stack trace"_s, u"traceback"_s, u"exception"_s,
        u"api"_s, u"endpoint"_s, u"database"_s, u"query"_s, u"commit"_s, u"merge"_s, u"typescript"_s, u"swift"_s,
        u"python"_s, u"javascript"_s, u"regex"_s, u"bug"_s, u"crash"_s };
    return list;
}

// Looked for in the lowercased name of the application, not in the text on screen.
const QStringList &mathTools()
{
    static const QStringList list { u"symbolab"_s, u"wolfram"_s, u"desmos"_s, u"mathway"_s, u"photomath"_s,
        u"geogebra"_s, u"khan academy"_s, u"chegg"_s, u"brilliant"_s, u"openstax"_s, u"webassign"_s, u"mymathlab"_s,
        u"grapher"_s, u"matlab"_s, u"mathematica"_s, u"maple"_s, u"sagemath"_s };
    return list;
}

// Comparing single UTF-16 units works because each listed character fits in one `QChar`.
bool hasPowerCharacter(const QString &text)
{
    static const std::array<char16_t, 11> powers { 0x00B2, 0x00B3, 0x2074, 0x2075, 0x2076, 0x2077, 0x2078, 0x2079,
        0x00BD, 0x00BC, 0x00BE };
    return std::any_of(text.cbegin(), text.cend(),
        [](QChar c) { return std::find(powers.cbegin(), powers.cend(), c.unicode()) != powers.cend(); });
}

bool matches(const QRegularExpression &expression, const QString &text)
{
    return expression.isValid() && expression.match(text).hasMatch();
}

// Splits the text into runs of letters, so digits and punctuation separate words. With
// `keepApostrophe`, "don't" stays one word; without it, it becomes "don" and "t".
QSet<QString> wordSet(const QString &lowered, bool keepApostrophe)
{
    QSet<QString> words;
    QString current;
    for (const QChar c : lowered) {
        if (c.isLetter() || (keepApostrophe && c == u'\'')) {
            current.append(c);
        } else if (!current.isEmpty()) {
            words.insert(current);
            current.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it and is added here.
    if (!current.isEmpty())
        words.insert(current);
    return words;
}

bool anyWordIn(const QSet<QString> &words, const QStringList &list)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const QString &w) { return words.contains(w); });
}

} // namespace

int mathProblemScore(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Matches forms such as "x^2" and "e^{-x". Lower-case letters suffice because it runs on the
    // lowercased text.
    static const QRegularExpression caret(u"[a-z0-9]\\^\\{?[-+]?[a-z0-9]"_s);
    // The Unicode option lets `\b` treat a Greek letter as a word character, so "solve for θ"
    // matches like "solve for x".
    static const QRegularExpression solveFor(
        u"\\bsolve\\s+for\\s+[a-z\\x{03b1}-\\x{03c9}]\\b"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QString lowered = text.toLower();
    int score = containsAny(lowered, strongSigns()) ? 2 : 0;
    score += countContained(lowered, taskWords());
    // Tested before the programming deduction, so code words do not cancel the topic point.
    // "graph" alone stays at 0.
    if (score > 0 && containsAny(lowered, topicWords()))
        score += 1;
    if (hasPowerCharacter(lowered) || matches(caret, lowered))
        score += 1;
    // Comes on top of the task word "solve for": "solve for x" scores 1 + 2 = 3.
    if (matches(solveFor, lowered))
        score += 2;
    // Capped at 3 so that a text full of code words can still score if its maths signs are strong
    // enough. "solve for x in python" gives 3 - 1 = 2. The final `max` keeps the result from going
    // below 0.
    score -= std::min(countContained(lowered, programmingSigns()), 3);
    return std::max(score, 0);
}

bool mathProblemSignals(const QString &request, const std::optional<ScreenSample> &screen)
{
    const int q = mathProblemScore(request);
    // With no usable screen text the request needs 2 points by itself. A request scoring 0 gives
    // false here, so maths on screen alone does not make a maths turn.
    if (!screen || screen->text.trimmed().isEmpty() || q == 0)
        return q >= 2;
    // The screen adds at most 2, so a request with 1 and a screen with 5 total 3.
    const int total = q + std::min(mathProblemScore(screen->text), 2);
    // The request has at least 1 point by now, which is enough inside a maths tool. "simplify
    // this" scores 1, so with nothing mathematical on screen it is true there and false in another
    // application.
    if (total > 0 && containsAny(screen->appName.toLower(), mathTools()))
        return true;
    return total >= 2;
}

TurnPlan::TurnPlan(const QString &query, bool isMath, bool screenTextIsLong)
{
    // Returns before the compose and visual checks, so a maths turn keeps the full screenshot
    // however long the screen text is.
    if (isMath) {
        task = TurnTask::math;
        screenshot = ScreenshotDetail::full;
        return;
    }
    task = isComposeRequest(query) ? TurnTask::compose : TurnTask::general;
    // The layout version needs both long screen text and a request without visual words; otherwise
    // the full screenshot is kept.
    screenshot = screenTextIsLong && !mentionsVisuals(query) ? ScreenshotDetail::layout : ScreenshotDetail::full;
}

// The order of the checks decides: the exclusions for code and the user's notes come first, then
// the rework verbs and phrases that suffice alone, and last "write" or "compose" together with a
// message noun.
bool TurnPlan::isComposeRequest(const QString &query)
{
    static const QStringList codeWords { u"code"_s, u"function"_s, u"method"_s, u"class"_s, u"script"_s, u"query"_s,
        u"sql"_s, u"regex"_s, u"test"_s, u"tests"_s, u"component"_s, u"bug"_s, u"swift"_s, u"python"_s, u"javascript"_s,
        u"typescript"_s, u"program"_s };
    static const QStringList reworkVerbs { u"reply"_s, u"replies"_s, u"respond"_s, u"rephrase"_s, u"reword"_s,
        u"rewrite"_s, u"paraphrase"_s, u"proofread"_s, u"draft"_s };
    static const QStringList phrases { u"response to"_s, u"responses to"_s, u"response for"_s, u"responses for"_s,
        u"make this sound"_s, u"make it sound"_s, u"sound more"_s, u"sound less"_s, u"write back"_s, u"get back to"_s };
    static const QStringList messageNouns { u"message"_s, u"email"_s, u"comment"_s, u"post"_s, u"tweet"_s, u"dm"_s,
        u"caption"_s, u"bio"_s, u"letter"_s, u"linkedin"_s, u"blurb"_s, u"intro"_s };
    const QString lowered = query.toLower();
    const QSet<QString> words = wordSet(lowered, true);
    // Outranks the verbs below: "draft a test email" is not a compose request because of "test".
    if (anyWordIn(words, codeWords))
        return false;
    // "my notes" is two words and so is searched in the text, while the other two must stand as
    // whole words.
    if (lowered.contains(u"my notes"_s) || words.contains(u"vault"_s) || words.contains(u"obsidian"_s))
        return false;
    if (anyWordIn(words, reworkVerbs))
        return true;
    if (containsAny(lowered, phrases))
        return true;
    // These verbs are too general alone: "write an email" passes with its noun, "write a poem"
    // does not.
    if (!words.contains(u"write"_s) && !words.contains(u"compose"_s))
        return false;
    return anyWordIn(words, messageNouns);
}

// Whole words only, so "ui" is not found in "build". Splitting at apostrophes lets "logo's" count
// as "logo".
bool TurnPlan::mentionsVisuals(const QString &query)
{
    static const QStringList visualWords { u"chart"_s, u"graph"_s, u"plot"_s, u"image"_s, u"picture"_s, u"photo"_s,
        u"diagram"_s, u"color"_s, u"colour"_s, u"design"_s, u"layout"_s, u"look"_s, u"looks"_s, u"logo"_s, u"icon"_s,
        u"screenshot"_s, u"video"_s, u"map"_s, u"figure"_s, u"visual"_s, u"font"_s, u"style"_s, u"ui"_s };
    return anyWordIn(wordSet(query.toLower(), false), visualWords);
}

ResolvedEffort resolveReasoningEffort(
    bool toolsOffered, bool openAIReasonsWithTools, ReasoningChoice choice, const TurnPlan &plan)
{
    // Comes before the user's choice, so even an explicit "high" is dropped on this path.
    if (toolsOffered && !openAIReasonsWithTools)
        return { std::nullopt, u"none"_s };
    switch (choice) {
    case ReasoningChoice::high:
        return { ReasoningEffort::high, u"high"_s };
    case ReasoningChoice::medium:
        return { ReasoningEffort::medium, u"medium"_s };
    case ReasoningChoice::low:
        return { ReasoningEffort::low, u"low"_s };
    case ReasoningChoice::automatic:
        break;
    }
    // Reached only with the automatic choice. Tool and compose turns get low effort; other turns
    // leave it unset. The label "default" tells this apart from "none" above, which has no effort
    // either.
    if (toolsOffered || plan.task == TurnTask::compose)
        return { ReasoningEffort::low, u"low"_s };
    return { std::nullopt, u"default"_s };
}

QString wrapWithTurnNotes(const QString &notes, const QString &message)
{
    QString safe = message;
    // Done before the block is added, since a later replacement would rename the block's own tags.
    // It also applies without notes, so the message text comes out the same either way.
    safe.replace(u"quorvel_turn_notes"_s, u"quorvel-turn-notes-quoted"_s);
    if (notes.isEmpty())
        return safe;
    return u"<quorvel_turn_notes>\n"_s + notes + u"\n</quorvel_turn_notes>\n\n"_s + safe;
}
