// Which passages of the long documents go with a message, and the block that shows them.
#include "context/documents/DocumentSearchLogic.h"

#include "base/text/Graphemes.h"

#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DocumentSearchLogic {

namespace {

bool isPassageWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_';
}

QSet<QString> stemmedSet(const QStringList &list)
{
    QSet<QString> set;
    for (const QString &word : list)
        set.insert(stem(word));
    return set;
}

QString escapedAttribute(QString text)
{
    return text.replace(u'&', u"&amp;"_s).replace(u'"', u"&quot;"_s).replace(u'<', u"&lt;"_s);
}

QString pagedPassage(const Chunk &chunk)
{
    return u"[p. "_s + QString::number(chunk.page) + u"] "_s + chunk.text;
}

} // namespace

QString stem(const QString &word)
{
    const qsizetype n = word.size();
    if (n > 5 && word.endsWith(u"ing"_s))
        return word.first(n - 3);
    if (n > 4 && word.endsWith(u"ies"_s))
        return word.first(n - 3) + u'y';
    if (n > 4 && word.endsWith(u"ed"_s))
        return word.first(n - 2);
    if (n > 3 && word.endsWith(u's') && !word.endsWith(u"ss"_s) && !word.endsWith(u"us"_s)
        && !word.endsWith(u"is"_s))
        return word.first(n - 1);
    return word;
}

QStringList words(const QString &text)
{
    const QString lower = text.toLower();
    QStringList found;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        const bool inWord = i < lower.size() && isPassageWordCharacter(lower[i]);
        if (inWord && start < 0)
            start = i;
        else if (!inWord && start >= 0) {
            found.append(lower.mid(start, i - start));
            start = -1;
        }
    }
    return found;
}

QList<Candidate> select(const QList<Candidate> &candidates, const QStringList &terms)
{
    const QSet<QString> stemmedTerms = stemmedSet(terms);
    const qsizetype needed = std::min<qsizetype>(terms.size(), 2);
    QList<Candidate> passing;
    for (const Candidate &candidate : candidates) {
        bool passes = false;
        if (!terms.isEmpty()) {
            const QSet<QString> passageStems = stemmedSet(words(candidate.chunk.text));
            qsizetype shared = 0;
            for (const QString &term : stemmedTerms)
                shared += passageStems.contains(term) ? 1 : 0;
            passes = shared >= needed;
        }
        if (!passes)
            passes = candidate.standout && *candidate.standout >= standoutAdmission;
        if (passes)
            passing.append(candidate);
    }
    std::stable_sort(passing.begin(), passing.end(), [](const Candidate &a, const Candidate &b) {
        const double sa = score(a);
        const double sb = score(b);
        if (sa != sb)
            return sa > sb;
        return a.chunk.ordinal < b.chunk.ordinal;
    });
    if (passing.isEmpty() || score(passing.first()) <= 0)
        return {};
    const double threshold = thresholdShare * score(passing.first());
    QList<Candidate> selected;
    qsizetype total = 0;
    for (const Candidate &candidate : std::as_const(passing)) {
        if (score(candidate) < threshold)
            continue;
        if (selected.size() >= passagesPerMessage)
            break;
        const qsizetype length = Graphemes::count(candidate.chunk.text);
        if (total + length > passageCharacters)
            continue;
        selected.append(candidate);
        total += length;
    }
    return selected;
}

QList<Chunk> openingChunks(const QList<Chunk> &chunks)
{
    QList<Chunk> opening;
    qsizetype total = 0;
    for (const Chunk &chunk : chunks) {
        total += Graphemes::count(chunk.text);
        if (!opening.isEmpty() && total > openingCharacters)
            break;
        opening.append(chunk);
    }
    return opening;
}

std::optional<QString> excerptBlock(
    const QList<Candidate> &selected, const QList<DocumentInfo> &documents, const QHash<QString, Extras> &extras)
{
    QStringList parts;
    for (const DocumentInfo &document : documents) {
        QStringList sections;
        const auto extra = extras.constFind(document.id);
        if (extra != extras.cend() && !extra->outline.isEmpty()) {
            QStringList lines;
            for (const OutlineEntry &entry : extra->outline.first(std::min(extra->outline.size(), outlineLines)))
                lines.append(u"- "_s + entry.title + u" (p. "_s + QString::number(entry.page) + u')');
            sections.append(u"Contents:\n"_s + lines.join(u'\n'));
        }
        if (extra != extras.cend() && !extra->opening.isEmpty()) {
            QStringList passages;
            for (const Chunk &chunk : extra->opening)
                passages.append(pagedPassage(chunk));
            sections.append(u"Opening pages:\n"_s + passages.join(u"\n\n"_s));
        }
        QList<Chunk> matching;
        for (const Candidate &candidate : selected) {
            if (candidate.documentID == document.id)
                matching.append(candidate.chunk);
        }
        if (!matching.isEmpty()) {
            std::stable_sort(matching.begin(), matching.end(),
                [](const Chunk &a, const Chunk &b) { return a.ordinal < b.ordinal; });
            QStringList passages;
            for (const Chunk &chunk : std::as_const(matching))
                passages.append(pagedPassage(chunk));
            sections.append(u"Passages matching this message:\n"_s + passages.join(u"\n\n"_s));
        }
        if (sections.isEmpty())
            continue;
        parts.append(u"<document_excerpts name=\""_s + escapedAttribute(document.filename) + u"\" pages=\""_s
            + QString::number(document.pageCount) + u"\">\n"_s + sections.join(u"\n\n"_s)
            + u"\n</document_excerpts>"_s);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return u"From the user's attached documents — excerpts only, not the full text. Cite page numbers. If these "
           "don't cover the question, use search_document or read_document_pages rather than guessing.\n"_s
        + parts.join(u"\n\n"_s);
}

} // namespace DocumentSearchLogic
