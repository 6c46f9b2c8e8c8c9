#include "knowledge/memory/MemoryImportLogic.h"

#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryLifecycleLogic.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include "account/PrivacyRedactor.h"

#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace MemoryImportLogic {

namespace {

constexpr qsizetype pieceLimit = 512;
constexpr qsizetype factLimit = 200;
constexpr qsizetype pastedLimit = 100000;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isBlankOrQuote(QChar c)
{
    return isBlank(c) || c == u'"' || c == QChar(0x201C) || c == QChar(0x201D);
}

QString trimmedBy(const QString &text, bool (*trimmable)(QChar))
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmable(text[begin]))
        ++begin;
    while (end > begin && trimmable(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

const QStringList &chatterOpenings()
{
    static const QStringList openings = { u"here's what"_s, u"here is what"_s, u"here's everything"_s,
        u"here is everything"_s, u"here's a list"_s, u"here is a list"_s, u"let me know"_s, u"feel free"_s,
        u"i hope this"_s, u"sure!"_s, u"sure,"_s, u"certainly"_s, u"of course"_s };
    return openings;
}

} // namespace

std::optional<QString> cleanLine(const QString &line)
{
    static const auto listMarkers
        = MemoryTextSupport::compilePattern(u"^(?:(?:[-*+•·‣◦▪–—]|\\d{1,3}[.)]|\\[[ xX]\\])\\s+)+"_s);
    QString text = trimmedBy(line, isBlank);
    if (text.startsWith(u'#'))
        return std::nullopt;
    text = MemoryTextSupport::removeMatches(listMarkers.get(), text);
    const bool whollyBold = text.startsWith(u"**"_s) && text.endsWith(u"**"_s);
    text.remove(u"**"_s);
    text.remove(u"__"_s);
    text = trimmedBy(text, isBlankOrQuote);
    if (text.isEmpty())
        return std::nullopt;
    if (whollyBold && MemoryTextSupport::splitOnWhitespace(text).size() <= 6)
        return std::nullopt;
    if (text.endsWith(u':') && MemoryTextSupport::length(text) <= 100)
        return std::nullopt;
    const QString lowered = MemoryTextSupport::lower(text);
    for (const QString &opening : chatterOpenings()) {
        if (lowered.startsWith(opening))
            return std::nullopt;
    }
    return text;
}

QStringList parse(const QString &pasted)
{
    static const auto sentenceEnd
        = MemoryTextSupport::compilePattern(u"(?<=[.!?])\\s+(?=[\\p{Lu}\\d\"“])"_s);
    QStringList candidates;
    for (const QString &line : MemoryTextSupport::splitOnNewlines(pasted)) {
        const std::optional<QString> cleaned = cleanLine(line);
        if (!cleaned)
            continue;
        QStringList pieces;
        if (MemoryTextSupport::length(*cleaned) < pieceLimit + 1) {
            pieces = { *cleaned };
        } else {
            const QString split = MemoryTextSupport::replaceMatches(sentenceEnd.get(), *cleaned, u"\n"_s);
            for (const QString &piece : MemoryTextSupport::splitOnNewlines(split))
                pieces.append(trimmedBy(piece, isBlank));
        }
        for (const QString &piece : std::as_const(pieces)) {
            const QString cut = MemoryTextSupport::prefix(piece, pieceLimit);
            if (MemoryTextSupport::length(cut) >= 8 && MemoryTextSupport::splitOnWhitespace(cut).size() >= 2
                && !memoryKeySlug(cut).isEmpty())
                candidates.append(cut);
        }
    }
    return candidates;
}

Result importResult(const QString &pasted, const QMap<QString, QString> &memories)
{
    Result result;
    QSet<QString> seen;
    for (const QString &text : memories)
        seen.insert(normalizedMemoryText(text));
    QSet<QString> taken(memories.keyBegin(), memories.keyEnd());
    for (const QString &candidate : parse(MemoryTextSupport::prefix(pasted, pastedLimit))) {
        const QString form = normalizedMemoryText(candidate);
        if (seen.contains(form)) {
            ++result.alreadyKnown;
            continue;
        }
        seen.insert(form);
        if (result.facts.size() >= factLimit) {
            ++result.overflow;
            continue;
        }
        const QString key = MemoryLifecycleLogic::uniqueKey(candidate, taken);
        taken.insert(key);
        result.facts.append({ key, candidate, !PrivacyRedactor::detectedSecrets(candidate).isEmpty() });
    }
    return result;
}

} // namespace MemoryImportLogic
