/*
 * Tidies dictated text in two independent ways. cleanTranscript() runs a fixed list of regular
 * expressions over it, then capitalises sentence starts; the patterns are compiled on first use
 * and shared by later calls. The other functions serve a rewrite by a language model: they build
 * the prompt, bound the answer's length and fall back to the original text when the answer is
 * blank.
 */
#include "dictation/DictationCleanup.h"

#include <QRegularExpression>
#include <QStringList>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Hedge phrases shared by the three comma rules; the longer "you know what i mean" comes first.
#define DICTATION_HEDGES u"(?:you know what i mean|you know|i mean|sort of|kind of|or something|or whatever|like|er+|eh|hm+|mm+)"

// One replacement step; $1 in the replacement stands for the pattern's first group.
struct CleanupRule {
    const char16_t *pattern;
    const char16_t *replacement;
};

// Applied in this order, each to the whole result of the one before.
constexpr std::array<CleanupRule, 10> kCleanupRules { {
    { u"\\s*,?\\s*(?<!-)\\b(?:u[hm]+|erm)\\b(?!-)\\s*,?\\s*", u" " },
    { u"\\b(the|a|an|i|and|to|of|in|it|is|we|you|they|he|she|there|this|but|so|for|on|at|with|my|your|our|was|were|"
      u"are|be|do|can|will|just|like|what|when|if|or|as|from|then|i'm|it's)(?:\\s+\\1\\b)+",
        u"$1" },
    { u",\\s*" DICTATION_HEDGES u"\\s*,", u" " },
    { u"(^|[.!?]\\s+)" DICTATION_HEDGES u"\\s*,\\s*", u"$1" },
    { u",\\s*" DICTATION_HEDGES u"\\s*(?=[.!?]|$)", u"" },
    { u"\\s{2,}", u" " },
    { u"\\s+([,.!?;:])", u"$1" },
    { u",(?:\\s*,)+", u"," },
    { u",\\s*([.!?])", u"$1" },
    { u"^[\\s,]+", u"" },
} };
// Group 2 is the letter to capitalise; group 1 only anchors it to the start of the text or the end
// of a sentence.
constexpr const char16_t *kSentenceStart = u"(^|[.!?]\\s+)([a-z])";

#undef DICTATION_HEDGES

std::unique_ptr<icu::RegexPattern> compileCleanupPattern(const char16_t *source)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(source), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status))
        std::abort(); // fixed patterns: a failure here is a programming error
    return compiled;
}

// The compiled patterns, with rules at the same index as their source in kCleanupRules, which
// supplies the replacement.
struct CompiledCleanup {
    std::array<std::unique_ptr<icu::RegexPattern>, kCleanupRules.size()> rules;
    std::unique_ptr<icu::RegexPattern> sentenceStart;
};

const CompiledCleanup &compiledCleanup()
{
    // A function-local static is initialised once, even when several threads arrive together. The
    // patterns are not changed after that; each call makes its own matchers.
    static const CompiledCleanup compiled = [] {
        CompiledCleanup out;
        for (size_t i = 0; i < kCleanupRules.size(); ++i)
            out.rules[i] = compileCleanupPattern(kCleanupRules[i].pattern);
        out.sentenceStart = compileCleanupPattern(kSentenceStart);
        return out;
    }();
    return compiled;
}

icu::UnicodeString cleanupToIcu(const QString &s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

QString cleanupFromIcu(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

} // namespace

namespace DictationCleanup {

QString cleanTranscript(const QString &text)
{
    const CompiledCleanup &compiled = compiledCleanup();
    icu::UnicodeString current = cleanupToIcu(text);
    for (size_t i = 0; i < kCleanupRules.size(); ++i) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(compiled.rules[i]->matcher(current, status));
        // A rule that fails is skipped and the text so far is kept, so an error never loses the
        // dictation.
        if (U_FAILURE(status))
            continue;
        icu::UnicodeString next = matcher->replaceAll(icu::UnicodeString(kCleanupRules[i].replacement), status);
        if (U_SUCCESS(status))
            current = std::move(next);
    }

    // The matcher below keeps referring to current, so the capitals are written into this separate
    // copy.
    QString out = cleanupFromIcu(current);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> starts(compiled.sentenceStart->matcher(current, status));
    if (U_SUCCESS(status)) {
        // Replacing one letter by its capital keeps every later index valid in UTF-16 for the
        // letters [a-z] matches; the capital may be longer, so work from the end.
        QList<int> letters;
        while (starts->find(status) && U_SUCCESS(status))
            letters.append(starts->start(2, status));
        for (auto it = letters.crbegin(); it != letters.crend(); ++it) {
            const QString capital = out.mid(*it, 1).toUpper();
            out.replace(*it, 1, capital);
        }
    }
    // The rules strip only leading space; "okay um" still ends in the space that replaced the
    // filler.
    return out.trimmed();
}

QString rewriteInstruction()
{
    return u"Rewrite the dictated text below as clean written text. Remove filler words and hedges (\"you know\", "
           u"\"sort of\", \"I mean\", \"basically\"), false starts, and repeated words; fix run-on sentences and stray "
           u"punctuation. Keep the speaker's own wording and meaning \u2014 do not answer it, summarise it, translate "
           u"it, or add anything of your own. Output only the rewritten text."_s;
}

QString rewritePrompt(const QString &text)
{
    return rewriteInstruction() + u"\n\n"_s + text;
}

int localTokenLimit(const QString &text)
{
    // Empty parts are skipped below, so leading or trailing space does not count as a word.
    static const QRegularExpression whitespace(u"\\s+"_s);
    const qsizetype words = text.split(whitespace, Qt::SkipEmptyParts).size();
    // Two tokens per word within fixed bounds: 20 words give 64, 100 give 200, 300 give 512.
    return int(std::clamp<qsizetype>(2 * words, 64, 512));
}

QString acceptedRewrite(const QString &text, const QString &answer)
{
    const QString trimmed = answer.trimmed();
    // A blank answer returns the dictated text unchanged, so a failed rewrite does not erase it.
    return trimmed.isEmpty() ? text : trimmed;
}

} // namespace DictationCleanup
