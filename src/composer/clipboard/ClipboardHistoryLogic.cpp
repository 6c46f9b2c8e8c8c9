/*
 * Judges each copy before it is recorded, builds the list newest first, and searches and previews
 * it. Nothing is kept between calls: a list goes in by value and the changed one comes back, so
 * the caller must store the result. Search terms and entry texts pass through the same folding,
 * because folding only one side would miss matches.
 */
#include "composer/clipboard/ClipboardHistoryLogic.h"

#include "account/PrivacyRedactor.h"
#include "base/text/Graphemes.h"

using namespace Qt::StringLiterals;

namespace ClipboardHistoryLogic {

namespace {

/// Case-folded with the combining marks of the canonical decomposition dropped.
QString folded(const QString &text)
{
    // Form D splits "é" into "e" and a combining acute, which the loop then drops, so a search for
    // "cafe" finds "Café".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        // Spacing combining marks are kept, since in many scripts they are vowel signs that tell
        // words apart.
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

QStringList splitAtWhitespace(const QString &text)
{
    QStringList pieces;
    QString current;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                pieces.append(std::exchange(current, QString()));
        } else {
            current.append(c);
        }
    }
    // The last piece has no whitespace after it, so the loop has not added it yet.
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

QStringList foldedEach(const QStringList &terms)
{
    QStringList out;
    out.reserve(terms.size());
    for (const QString &term : terms)
        out.append(folded(term));
    return out;
}

// Whether the text, folded, holds every one of the already folded terms.
bool containsAll(const QString &text, const QStringList &foldedTerms)
{
    if (foldedTerms.isEmpty())
        return true;
    const QString haystack = folded(text);
    for (const QString &term : foldedTerms) {
        if (!haystack.contains(term))
            return false;
    }
    return true;
}

} // namespace

Verdict verdict(const ClipboardContents &contents)
{
    if (contents.types.contains(concealMarkerType)
        && contents.concealMarker == QByteArrayView(concealMarkerValue.data(), concealMarkerValue.size()))
        return Verdict::concealed;
    if (!contents.text)
        return Verdict::noText;
    const QString &text = *contents.text;
    if (text.trimmed().isEmpty())
        return Verdict::blank;
    // Counted in graphemes, not QChars, so an emoji made of several code units counts once; a text
    // of exactly 20000 still passes. Standing before the credential check, this also keeps
    // overlong texts away from the redactor.
    if (Graphemes::count(text) > maximumTextLength)
        return Verdict::tooLong;
    if (looksLikeCredential(text))
        return Verdict::credential;
    return Verdict::record;
}

bool looksLikeCredential(const QString &text)
{
    return PrivacyRedactor::redactCredentials(text) != text;
}

QList<ClipboardEntry> inserting(QList<ClipboardEntry> list, const ClipboardEntry &entry)
{
    // Compares texts, not ids: copying an old text again moves it to the front under the new
    // entry's id. Removing before the cut matters too, as a repeat in a full list of 200 then
    // pushes out nothing.
    list.removeIf([&entry](const ClipboardEntry &other) { return other.text == entry.text; });
    list.prepend(entry);
    if (list.size() > maximumEntries)
        list.resize(maximumEntries);
    return list;
}

QList<ClipboardEntry> merged(QList<ClipboardEntry> loaded, const QList<ClipboardEntry> &recorded)
{
    // Runs from oldest to newest because each insertion goes to the front: recorded [C, B] over
    // loaded [B, A] gives [B, A], then [C, B, A].
    for (auto it = recorded.crbegin(); it != recorded.crend(); ++it)
        loaded = inserting(std::move(loaded), *it);
    return loaded;
}

QStringList searchTerms(const QString &searchText)
{
    return splitAtWhitespace(searchText);
}

bool matches(const QString &text, const QStringList &terms)
{
    return containsAll(text, foldedEach(terms));
}

QList<ClipboardEntry> filtered(const QList<ClipboardEntry> &entries, const QString &searchText)
{
    const QStringList terms = searchTerms(searchText);
    if (terms.isEmpty())
        return entries;
    // The terms are folded once for the whole list, not once per entry.
    const QStringList foldedTerms = foldedEach(terms);
    QList<ClipboardEntry> listed;
    for (const ClipboardEntry &entry : entries) {
        if (containsAll(entry.text, foldedTerms))
            listed.append(entry);
    }
    return listed;
}

QString preview(const QString &text)
{
    const QString joined = splitAtWhitespace(text).join(u' ');
    const qsizetype cut = Graphemes::offsetAfter(joined, previewLength);
    if (cut >= joined.size())
        return joined;
    return joined.left(cut) + u"…"_s;
}

qsizetype highlightedIndex(const QList<ClipboardEntry> &list, const std::optional<QUuid> &chosen)
{
    // Position 0 is also the answer for an empty list, so it is no proof that an entry exists
    // there.
    if (!chosen)
        return 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == *chosen)
            return i;
    }
    return 0;
}

std::optional<qsizetype> stepped(qsizetype count, qsizetype index, int step)
{
    if (count <= 0)
        return std::nullopt;
    // The remainder keeps the sign of the dividend, hence the added count: with 3 entries,
    // stepping -1 from 0 gives -1, then 2; stepping +1 from 2 gives 0.
    return ((index + step) % count + count) % count;
}

} // namespace ClipboardHistoryLogic
