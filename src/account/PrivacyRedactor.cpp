#include "account/PrivacyRedactor.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcRedaction, "tamsorvell.pravel.Redaction")

struct RuleSource {
    const char16_t *expression;
    const char16_t *replacement;
    const char16_t *label;
    bool isCredential;
    // Optional: what every match ends with (see Pattern::endMarker).
    const char16_t *endMarker = nullptr;
};

// The rules in the order they run. A later rule works on what the earlier ones wrote, so the order
// matters: vendor keys before the generic "sk-" key, tokens before "bearer", named assignments before
// the generic secret assignment.
//
// Three rules are written so that long input costs linear time, with the same matches:
// - Between a keyword and its value, white space is matched possessively ("\s*+"). Neither the value nor
//   the quotes and separators around it can hold white space, so giving some back never yields a match;
//   without this, a keyword followed by a long blank run and a short value backtracks quadratically.
// - The scheme of a URL is possessive and at most 64 characters long. Unbounded, every word start inside
//   a long run like "a-b-c-d-..." rescans the rest of the run; every registered scheme is far shorter.
// - The private-key rule is searched only up to the last end line in the text (its end marker): past that
//   no block can close, and each begin line there would otherwise scan to the end of the text in vain.
constexpr RuleSource ruleSources[] = {
    { uR"re(-----BEGIN (?:(?:RSA|EC|OPENSSH|PGP|DSA) )?PRIVATE KEY-----[\s\S]+?)re"
      uR"re(-----END (?:(?:RSA|EC|OPENSSH|PGP|DSA) )?PRIVATE KEY-----)re",
        u"[REDACTED_PRIVATE_KEY]", u"private key", true,
        uR"re(-----END (?:(?:RSA|EC|OPENSSH|PGP|DSA) )?PRIVATE KEY-----)re" },
    { uR"re(\b([a-z][a-z0-9+.\-]{0,63}+://[^\s:/@]+):[^\s@]+@)re", u"$1:[REDACTED_PASSWORD]@",
        u"connection string password", true },
    { uR"re(sk-ant-[A-Za-z0-9_\-]{20,})re", u"[REDACTED_ANTHROPIC_KEY]", u"Anthropic API key", true },
    { uR"re(AIza[A-Za-z0-9_\-]{20,})re", u"[REDACTED_GOOGLE_KEY]", u"Google API key", true },
    { uR"re(pplx-[A-Za-z0-9]{20,})re", u"[REDACTED_PERPLEXITY_KEY]", u"Perplexity API key", true },
    { uR"re(\b(?:sk|pk|rk)_(?:live|test)_[A-Za-z0-9]{16,})re", u"[REDACTED_STRIPE_KEY]", u"Stripe key", true },
    { uR"re(\bwhsec_[A-Za-z0-9]{16,})re", u"[REDACTED_STRIPE_WEBHOOK_SECRET]", u"Stripe webhook secret", true },
    { uR"re(\bAKIA[0-9A-Z]{16}\b)re", u"[REDACTED_AWS_ACCESS_KEY]", u"AWS access key", true },
    { uR"re(\bgh[pousr]_[A-Za-z0-9]{20,})re", u"[REDACTED_GITHUB_TOKEN]", u"GitHub token", true },
    { uR"re(\bxox[baprs]-[A-Za-z0-9\-]{10,})re", u"[REDACTED_SLACK_TOKEN]", u"Slack token", true },
    { uR"re(\beyJ[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+\b)re", u"[REDACTED_JWT]", u"session token", true },
    { uR"re(\b(bearer)\s+[A-Za-z0-9._\-]{16,})re", u"$1 [REDACTED_TOKEN]", u"bearer token", true },
    { uR"re(sk-[A-Za-z0-9_\-]{20,})re", u"[REDACTED_API_KEY]", u"API key", true },
    { uR"re((?<![A-Za-z0-9_])(pass\s?word|passwd|pwd|pass\s?phrase|pass\s?code)\b['"]?\s*+[:=]?\s*+['"]?)re"
      uR"re(([^\s'"]{3,}))re",
        u"$1: [REDACTED_PASSWORD]", u"password", true },
    { uR"re(\bpin\b['"]?\s*+[:=]?\s*+['"]?(\d{3,}))re", u"PIN: [REDACTED_PIN]", u"PIN", true },
    { uR"re((api[_ -]?key|secret[_ -]?key|access[_ -]?key|client[_ -]?secret|client[_ -]?id|access[_ -]?token)re"
      uR"re(|refresh[_ -]?token|api[_ -]?token|auth[_ -]?token|private[_ -]?key)\b['"]?\s*+[:=]?\s*+['"]?)re"
      uR"re(([^\s'"]{8,}))re",
        u"$1: [REDACTED_API_KEY]", u"API key", true },
    { uR"re((api[_ -]?key|token|secret|bearer)\s*[:=]\s*['"]?[^'"\s]{8,})re", u"$1: [REDACTED_SECRET]",
        u"API key or secret", true },
    { uR"re(\b\d{3}-\d{2}-\d{4}\b)re", u"[REDACTED_SSN]", u"SSN", false },
    { uR"re(\b(?:\d[ -]*?){13,19}\b)re", u"[REDACTED_NUMBER]", u"card number", false },
};

std::shared_ptr<const icu::RegexPattern> compiled(const char16_t *expression, const QString &label)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where {};
    std::shared_ptr<const icu::RegexPattern> regex(
        icu::RegexPattern::compile(icu::UnicodeString(expression), UREGEX_CASE_INSENSITIVE, where, status));
    if (U_FAILURE(status) || !regex) {
        // The expressions are constants checked by the tests; a failure here is a defect of the build.
        qCCritical(lcRedaction) << "masking rule does not compile:" << label << u_errorName(status) << "at offset"
                                << where.offset;
        Q_ASSERT_X(false, "PrivacyRedactor", "masking rule does not compile");
        return nullptr;
    }
    return regex;
}

std::vector<PrivacyRedactor::Pattern> compileTable()
{
    std::vector<PrivacyRedactor::Pattern> table;
    table.reserve(std::size(ruleSources));
    for (const RuleSource &source : ruleSources) {
        const QString label = QString::fromUtf16(source.label);
        PrivacyRedactor::Pattern rule { compiled(source.expression, label), QString::fromUtf16(source.replacement),
            label, source.isCredential, nullptr };
        if (source.endMarker)
            rule.endMarker = compiled(source.endMarker, label);
        if (rule.regex && (rule.endMarker || !source.endMarker))
            table.push_back(std::move(rule));
    }
    return table;
}

// ICU measures text in 32-bit lengths. Longer text is handled in slices cut after a line break where one is
// near, and never inside a surrogate pair.
constexpr qsizetype maxSliceLength = std::numeric_limits<int32_t>::max() / 2;

std::vector<QStringView> slicesOf(QStringView text)
{
    std::vector<QStringView> slices;
    while (text.size() > maxSliceLength) {
        qsizetype cut = text.left(maxSliceLength).lastIndexOf(u'\n') + 1;
        if (cut < maxSliceLength / 2) {
            cut = maxSliceLength;
            if (text.at(cut - 1).isHighSurrogate())
                --cut;
        }
        slices.push_back(text.left(cut));
        text = text.mid(cut);
    }
    slices.push_back(text);
    return slices;
}

// A read-only ICU view of the characters; the text must outlive it.
icu::UnicodeString aliasOf(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()));
}

// The engine keeps its backtracking state on a heap stack of limited size. A long run inside one match
// (a huge token after "sk-", a long blank run after a keyword) needs room in proportion to its length, so
// the limit grows with the text instead of failing on long input.
int32_t stackLimitFor(int64_t length)
{
    constexpr int64_t bytesPerCharacter = 128;
    constexpr int64_t floor = 8 * 1024 * 1024;
    constexpr int64_t ceiling = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(length * bytesPerCharacter, floor, ceiling));
}

// Written in place of a slice that a rule could not search to the end.
const QString withheldText = u"[REDACTED]"_s;

// A matcher over input for the rule, limited to where a match can end. Null when no match is possible.
std::unique_ptr<icu::RegexMatcher> matcherFor(
    const PrivacyRedactor::Pattern &rule, const icu::UnicodeString &input, UErrorCode &status)
{
    int64_t searchEnd = input.length();
    if (rule.endMarker) {
        std::unique_ptr<icu::RegexMatcher> marker(rule.endMarker->matcher(input, status));
        if (U_SUCCESS(status))
            marker->setStackLimit(stackLimitFor(input.length()), status);
        searchEnd = -1;
        while (U_SUCCESS(status) && marker->find(status))
            searchEnd = marker->end64(status);
        if (U_FAILURE(status) || searchEnd < 0)
            return nullptr;
    }
    std::unique_ptr<icu::RegexMatcher> matcher(rule.regex->matcher(input, status));
    if (U_SUCCESS(status))
        matcher->setStackLimit(stackLimitFor(input.length()), status);
    if (U_SUCCESS(status) && searchEnd < input.length())
        matcher->region(0, searchEnd, status);
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

// Appends the replacement template for the current match: "$" and a digit stand for that capture group
// (empty when the group took no part), every other character stands for itself.
void appendExpanded(
    QString &output, QStringView replacement, const icu::RegexMatcher &matcher, QStringView input, UErrorCode &status)
{
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        const QChar next = i + 1 < replacement.size() ? replacement.at(i + 1) : QChar();
        if (c != u'$' || next < u'0' || next > u'9') {
            output += c;
            continue;
        }
        const int group = next.unicode() - u'0';
        const int64_t start = matcher.start64(group, status);
        const int64_t end = matcher.end64(group, status);
        if (U_SUCCESS(status) && start >= 0)
            output += input.sliced(start, end - start);
        ++i;
    }
}

enum class Outcome { unchanged, replaced, failed };

// Writes input with every match of the rule replaced by its template into output (emptied first, its
// capacity kept); matches do not overlap. Output is left alone when nothing matched.
Outcome replaceAll(const PrivacyRedactor::Pattern &rule, QStringView input, QString &output)
{
    const icu::UnicodeString searched = aliasOf(input);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher = matcherFor(rule, searched, status);
    if (!matcher || !matcher->find(status))
        return U_FAILURE(status) ? Outcome::failed : Outcome::unchanged;
    output.resize(0);
    output.reserve(input.size() + 64);
    int64_t copiedUpTo = 0;
    do {
        const int64_t start = matcher->start64(status);
        const int64_t end = matcher->end64(status);
        if (U_FAILURE(status))
            break;
        output += input.sliced(copiedUpTo, start - copiedUpTo);
        appendExpanded(output, rule.replacement, *matcher, input, status);
        copiedUpTo = end;
    } while (U_SUCCESS(status) && matcher->find(status));
    if (U_FAILURE(status))
        return Outcome::failed;
    output += input.sliced(copiedUpTo);
    return Outcome::replaced;
}

enum class Scope { allRules, credentialsOnly };

struct Redaction {
    QString text;
    bool anyMatched = false;
};

// Runs the rules over one slice. Each rule writes into the buffer the previous one did not, so a pass
// over long text reuses two buffers instead of allocating a fresh one per rule.
QStringView applyRulesToSlice(QStringView slice, Scope scope, QString (&buffers)[2], bool &anyMatched)
{
    QStringView current = slice;
    int spare = 0;
    for (const PrivacyRedactor::Pattern &rule : PrivacyRedactor::patterns()) {
        if (scope == Scope::credentialsOnly && !rule.isCredential)
            continue;
        QString &output = buffers[spare];
        const Outcome outcome = replaceAll(rule, current, output);
        if (outcome == Outcome::unchanged)
            continue;
        anyMatched = true;
        if (outcome == Outcome::failed) {
            // What the engine could not search may hold this kind of secret: let none of it through.
            qCWarning(lcRedaction) << "masking rule failed, text withheld:" << rule.label << slice.size()
                                   << "characters";
            output = withheldText;
            return output;
        }
        current = output;
        spare = 1 - spare;
    }
    return current;
}

Redaction applyRules(const QString &text, Scope scope)
{
    Redaction redaction { text, false };
    if (text.isEmpty())
        return redaction;
    const std::vector<QStringView> slices = slicesOf(text);
    QString buffers[2];
    if (slices.size() == 1) {
        const QStringView masked = applyRulesToSlice(slices.front(), scope, buffers, redaction.anyMatched);
        if (masked.data() != text.data())
            redaction.text = std::move(masked.data() == buffers[0].data() ? buffers[0] : buffers[1]);
        return redaction;
    }
    QString joined;
    for (QStringView slice : slices)
        joined += applyRulesToSlice(slice, scope, buffers, redaction.anyMatched);
    redaction.text = std::move(joined);
    return redaction;
}

} // namespace

namespace PrivacyRedactor {

QString Pattern::replacingMatches(const QString &text) const
{
    if (text.isEmpty() || !regex)
        return text;
    const std::vector<QStringView> slices = slicesOf(text);
    QString result;
    for (QStringView slice : slices) {
        QString output;
        switch (replaceAll(*this, slice, output)) {
        case Outcome::unchanged:
            if (slices.size() == 1)
                return text;
            result += slice;
            break;
        case Outcome::replaced:
            if (slices.size() == 1)
                return output;
            result += output;
            break;
        case Outcome::failed:
            qCWarning(lcRedaction) << "masking rule failed, text withheld:" << label << slice.size() << "characters";
            result += withheldText;
            break;
        }
    }
    return result;
}

bool Pattern::matchesIn(const QString &text) const
{
    if (text.isEmpty() || !regex)
        return false;
    for (QStringView slice : slicesOf(text)) {
        const icu::UnicodeString input = aliasOf(slice);
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::RegexMatcher> matcher = matcherFor(*this, input, status);
        const bool found = matcher && matcher->find(status);
        if (U_FAILURE(status)) {
            // A search that could not finish counts as a match: callers warn or refuse on a match.
            qCWarning(lcRedaction) << "masking rule search failed:" << label << slice.size() << "characters";
            return true;
        }
        if (found)
            return true;
    }
    return false;
}

const std::vector<Pattern> &patterns()
{
    static const std::vector<Pattern> table = compileTable();
    return table;
}

QString redact(const QString &text)
{
    return applyRules(text, Scope::allRules).text;
}

QString redactCredentials(const QString &text)
{
    return applyRules(text, Scope::credentialsOnly).text;
}

CredentialRedaction redactReportingCredentials(const QString &text)
{
    Redaction redaction = applyRules(text, Scope::credentialsOnly);
    return { std::move(redaction.text), redaction.anyMatched };
}

QStringList detectedSecrets(const QString &text)
{
    QStringList labels;
    if (text.isEmpty())
        return labels;
    for (const Pattern &rule : patterns()) {
        if (rule.isCredential && !labels.contains(rule.label) && rule.matchesIn(text))
            labels.append(rule.label);
    }
    return labels;
}

} // namespace PrivacyRedactor
