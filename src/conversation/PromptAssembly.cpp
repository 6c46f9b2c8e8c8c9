/*
 * Builds the text that surrounds a turn's messages and estimates its size. Both text builders hand
 * optional parts to PromptParts::joinPromptParts, which leaves out the absent ones, so a helper
 * says "no note" by returning nothing. turnNotes() works out once whether the message carries a
 * picture, and the screen and maths notes both depend on that answer. The notes must agree with
 * what was really sent, because they tell the model what it can and can't see.
 */
#include "conversation/PromptAssembly.h"

#include "conversation/PromptParts.h"

#include "models/AnthropicClient.h"

#include "base/text/TokenEstimate.h"

using namespace Qt::StringLiterals;

namespace PromptAssembly {

QString systemContextStart(const QDate &today, const QString &displayName, const QString &customInstructions,
    const std::optional<QString> &projectBlock)
{
    // The order here is the order in the prompt. A blank name, blank instructions or a missing
    // project block leave no gap behind.
    return PromptParts::joinPromptParts({ PromptParts::dateSentence(today), PromptParts::userNameSentence(displayName),
                                            PromptParts::customInstructionsBlock(customInstructions), projectBlock })
        .value_or(QString());
}

bool screenTextSent(const NoteFacts &facts)
{
    // On a later turn only the re-read block counts; the captured text and the wording of the
    // question are not consulted.
    if (facts.laterTurn)
        return facts.screenRefreshSent;
    return !facts.isMath && facts.screenHasText && facts.questionRefersToScreen;
}

namespace {

std::optional<QString> attachmentNote(const NoteFacts &facts)
{
    // Images that went along take precedence: with one sent and another held back, only this note
    // appears. The count also picks the wording, "an image" with "it" or "3 images" with "them".
    const int n = facts.inlineAttachmentImages;
    if (n > 0) {
        const QString it = n == 1 ? u"it"_s : u"them"_s;
        return u"The user attached "_s + (n == 1 ? u"an image"_s : QString::number(n) + u" images"_s)
            + u" to their message, included as image content. Read "_s + it + u" and use "_s + it
            + u" to answer: any UI, error, code, chart, diagram, or text shown. Never claim you cannot see attached "
              "images."_s;
    }
    // Reached only when no image went along, so the model is told that the picture exists but did
    // not arrive.
    if (facts.attachmentHasImage)
        return u"The user attached an image, but it could NOT be sent because the current model can't see images. "
               "Tell them this directly and ask them to switch to a vision-capable model (Claude, GPT-5, or "
               "Gemini) and re-attach. Do not guess at the image's contents."_s;
    return std::nullopt;
}

// The cases run from the most to the least the model received, and the first that applies returns.
// Their order matters, since the later texts assume that no picture was sent.
std::optional<QString> screenNote(const NoteFacts &facts, bool messageHasImage)
{
    const bool sent = screenTextSent(facts);
    if (facts.screenshotSent) {
        QString note = u"A screenshot of the user's current screen is attached to their message. Use it as visual "
                       "context for any UI, images, charts, diagrams, rendered math, or layout that the text alone "
                       "can't convey."_s;
        // The warning about the transcription is added only when such a block is really in the
        // message; text that came by recognition doesn't get it.
        if (sent && facts.screenRead == ScreenReadKind::accessibility)
            note += u" The <screen> block is only a transcription of the page's text, with nothing for images or "
                    "rendered equations, so for anything visual trust the screenshot and never tell the user "
                    "something is absent when the screenshot shows it."_s;
        return note;
    }
    // The screenshot case has already returned, so an image here is one the user attached. It
    // stands in for the screen, and the apology below would be out of place. Questions that are
    // neither maths nor about the screen need no note either.
    if (messageHasImage || !(facts.isMath || facts.questionRefersToScreen))
        return std::nullopt;
    // The remedy names the first obstacle in the way. A model without image support comes first,
    // because turning on screenshots would not help there; next comes a capture that failed
    // although the setting is on, and last the setting being off.
    QString fix;
    if (!facts.model.acceptsImages())
        fix = u"the current model can't see images, so switch to a vision-capable model (Claude, GPT-5, or Gemini)"_s;
    else if (facts.screenshotVisionEnabled)
        fix = u"a screenshot couldn't be captured this time (a password or secret may be visible on screen, or "
              "the screen can't be read because this isn't an X11 session)"_s;
    else
        fix = u"screenshots aren't being sent, so turn on Settings ▸ Context ▸ App Context ▸ \"Send screenshots to premium "
              "models\""_s;
    // Maths is handled before the text-only case, because on a later turn screen text may have
    // been sent and would still lack the rendered equation.
    if (facts.isMath)
        return u"The user is asking about a math problem, but NO image of their screen was sent, at most its text. "
               "A rendered equation leaves no trace in that text, so you do not have their problem and cannot "
               "recover it from what you were given. Do NOT guess at the problem, and do NOT invent one and solve "
               "it. Do NOT tell them the equation isn't on their screen; it is, you simply weren't shown it. Say "
               "that you can't see the equation, that they can fix it ("_s
            + fix
            + u"), and that pasting the expression directly works too. If the underlying method is useful without "
              "the specific numbers, offer that in the meantime."_s;
    if (sent)
        return u"You received the screen's TEXT only, no image. That text cannot represent images, rendered math or "
               "equations, charts, diagrams, or handwriting, so content of that kind is on the user's screen but "
               "absent from what you were given. If you can't find what they're asking about in the text, do NOT "
               "tell them it isn't on their screen and do NOT respond as though they showed you nothing. Say "
               "plainly that you can read the page's text but not its visual content, and that they can fix it: "_s
            + fix + u". Answer anything that doesn't depend on the visuals normally."_s;
    // Only a first turn gets this note. A later turn whose screen was not read again falls through
    // to no note at all.
    if (!facts.laterTurn)
        return u"No on-screen text or screenshot is available for this request. If the user's question depends on "
               "seeing what's on their screen, do NOT claim you generally cannot see their screen. Instead, explain "
               "that Quorvel can read the screen once this is fixed: "_s
            + fix + u". Answer anything that doesn't require the screen normally."_s;
    return std::nullopt;
}

const QString &mathImageNote()
{
    // Built once and shared by reference. The note speaks of an attached image, so it may be used
    // only when the message carries one; turnNotes() checks that.
    static const QString text = u"The user is working on a math problem. Read the equation directly from the "
                                "attached image; no OCR or screen-text transcription is included. Inspect the image "
                                "carefully before deciding it is illegible. Do not guess at any symbol, exponent, "
                                "limit, subscript, or sign that genuinely cannot be made out; identify only the "
                                "specific ambiguous part and ask for a closer crop if necessary.\n\nFormat the "
                                "response as clean Markdown using this order:\n1. `## Problem` — transcribe the "
                                "exact expression once in an inline code span (use clear Unicode/plain notation, "
                                "not raw LaTeX delimiters).\n2. `## Solution` — numbered steps, one mathematical "
                                "transformation per step. Put each standalone equation in its own code span or "
                                "`text` fenced block so it renders legibly. Briefly name the rule used.\n3. `## "
                                "Answer` — the final result alone, bolded; include exact and decimal forms only "
                                "when both are useful.\nKeep notation consistent, align multi-line working "
                                "vertically in a `text` block, and do not wrap explanatory prose in code fences."_s;
    return text;
}

std::optional<QString> webNote(const NoteFacts &facts)
{
    if (facts.webSearch)
        return u"You have a live web search tool, so answer time-sensitive questions from current results, not "
               "memory:\n- Treat your training knowledge as possibly out of date; defer to what search returns.\n- "
               "Prefer the most recently published or updated sources, and for fast-moving topics favor results "
               "from the last days or weeks.\n- State the date or \"as of\" timeframe of the facts you report, and "
               "cite the sources.\n- If the freshest information you can find is still old relative to today, say "
               "so rather than presenting stale data as current."_s;
    // Perplexity's models search the web themselves, so the note below, which denies live access,
    // would be wrong for them.
    if (facts.model.provider() == AIProvider::perplexity)
        return std::nullopt;
    return u"You do NOT have live web access for this request. If answering accurately depends on information more "
           "recent than your training data (current events, prices, sports or election results, latest releases, "
           "or anything that changes over time), do not present possibly-outdated facts as current. State plainly "
           "that you may be out of date and that the user can turn on web search (the globe icon) for a current "
           "answer."_s;
}

} // namespace

std::optional<QString> turnNotes(const NoteFacts &facts)
{
    // Either kind of picture counts. A maths turn with an image gets the reading instructions, and
    // one without gets the "no image" text from screenNote(), so the two never appear together.
    const bool messageHasImage = facts.inlineAttachmentImages > 0 || facts.screenshotSent;
    return PromptParts::joinPromptParts(
        { facts.skillDirective, attachmentNote(facts), screenNote(facts, messageHasImage),
            facts.isMath && messageHasImage ? std::optional(mathImageNote()) : std::nullopt, webNote(facts) });
}

qsizetype overheadEstimate(
    const std::optional<QString> &systemContext, const std::optional<QString> &toolsText, int inlineImages)
{
    // Missing parts count as empty text, though their separators are still counted.
    const QString text = AnthropicClient::defaultSystemPrompt() + u"\n\n"_s + systemContext.value_or(QString())
        + u"\n\n"_s + toolsText.value_or(QString());
    // Images are charged at a flat rate whatever their size: three add 4800 tokens. The cast
    // widens the count before it is multiplied.
    return estimatedTokenCount(text) + 1600 * qsizetype(inlineImages);
}

} // namespace PromptAssembly
