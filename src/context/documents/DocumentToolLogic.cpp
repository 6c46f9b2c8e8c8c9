/*
 * Turns a model's tool call into typed arguments, finds the attached document it means and words
 * the reply. A tool's name goes through tool and its JSON input through searchArguments or
 * readArguments, which give none for input they cannot use; resolve matches the optional document
 * name against the attached documents. searchResultText and pagesText then build the answer, with
 * limits counted in graphemes so that a cut does not split a visible character. The functions keep
 * no state between calls that affects a result.
 */
#include "context/documents/DocumentToolLogic.h"

#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"
#include "context/documents/DocumentExtractor.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace DocumentToolLogic {

namespace {

QJsonObject stringProperty(const QString &description)
{
    return QJsonObject { { u"type"_s, u"string"_s }, { u"description"_s, description } };
}

QJsonObject documentProperty()
{
    return stringProperty(
        u"The document's file name as the user attached it. Optional when only one document is attached."_s);
}

QString graphemePrefix(const QString &text, qsizetype n)
{
    // Relies on offsetAfter staying within the text when it has fewer than n graphemes, since
    // first needs an offset no larger than the size; pagesText sends short entries through here.
    return text.first(Graphemes::offsetAfter(text, n));
}

QString filenameStem(const QString &filename)
{
    // Only the last extension goes: "report.final.pdf" gives "report.final". A dot at position 0
    // does not count, so ".notes" stays whole instead of leaving an empty stem.
    const qsizetype dot = filename.lastIndexOf(u'.');
    return dot > 0 ? filename.first(dot) : filename;
}

} // namespace

QString ResolveError::text() const
{
    switch (kind) {
    case Kind::ambiguous:
        return u"Several documents are attached — pass `document` as one of: "_s + names.join(u", "_s) + u'.';
    case Kind::notFound:
        return u"No attached document matches '"_s + name + u"'. Attached: "_s + names.join(u", "_s) + u'.';
    case Kind::noDocuments:
        break;
    }
    return u"No long documents are attached to this conversation."_s;
}

QList<QJsonObject> toolSpecs()
{
    const QJsonObject search {
        { u"name"_s, u"search_document"_s },
        { u"description"_s,
            u"Search a long document the user attached for passages about a topic. Returns excerpts with page "
            "numbers. Use specific terms the document itself would use; search again with different words if the "
            "first results miss."_s },
        { u"input_schema"_s,
            QJsonObject {
                { u"type"_s, u"object"_s },
                { u"properties"_s,
                    QJsonObject { { u"query"_s, stringProperty(u"Content words to search for."_s) },
                        { u"document"_s, documentProperty() } } },
                { u"required"_s, QJsonArray { u"query"_s } },
            } },
    };
    // The page limit in the description comes from pagesPerRead, the constant readArguments clamps
    // with, so the model is told the limit that is applied.
    const QJsonObject read {
        { u"name"_s, u"read_document_pages"_s },
        { u"description"_s,
            QString(u"Read consecutive pages of a document the user attached, in full, up to "_s
                + QString::number(pagesPerRead)
                + u" pages per call. Use it to read around a search hit, a section from the contents list, or a page "
                  "the user named."_s) },
        { u"input_schema"_s,
            QJsonObject {
                { u"type"_s, u"object"_s },
                { u"properties"_s,
                    QJsonObject {
                        { u"document"_s, documentProperty() },
                        { u"from_page"_s,
                            QJsonObject { { u"type"_s, u"integer"_s },
                                { u"description"_s, u"First page to read, 1-based."_s } } },
                        { u"to_page"_s,
                            QJsonObject { { u"type"_s, u"integer"_s },
                                { u"description"_s, u"Last page to read, inclusive. Defaults to from_page."_s } } },
                    } },
                { u"required"_s, QJsonArray { u"from_page"_s } },
            } },
    };
    return { search, read };
}

std::optional<Tool> tool(const QString &name)
{
    if (name == u"search_document")
        return Tool::search;
    if (name == u"read_document_pages")
        return Tool::read;
    return std::nullopt;
}

std::optional<qint64> intArgument(const QJsonValue &value)
{
    // JSON numbers with and without a fraction come this way: 2.9 becomes 2 and -0.5 becomes 0.
    // NaN, infinities and values outside the range must be turned away before the cast, which is
    // undefined for them.
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The range test is on the open upper bound, since 2^63 itself rounds into range as a double.
        if (!std::isfinite(number) || number < double(std::numeric_limits<qint64>::min())
            || number >= double(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(std::trunc(number));
    }
    if (value.isString()) {
        // The text "3.0" fails this pattern and gives none, although the number 3.0 gives 3.
        static const QRegularExpression decimal(u"^[+-]?[0-9]+$"_s);
        const QString text = trimmedOfSpacesAndTabs(value.toString());
        if (!decimal.match(text).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok);
        // Matching digits may still not fit: "9223372036854775808" is one past the largest qint64,
        // so ok is false.
        return ok ? std::optional(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> documentArgument(const QJsonObject &input)
{
    const QJsonValue value = input.value(u"document"_s);
    // An empty name counts as no name, which lets resolve fall back to a single attached document.
    // A name of blanks passes here but is trimmed to nothing there, with the same outcome.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<SearchArguments> searchArguments(const QJsonObject &input)
{
    const QJsonValue value = input.value(u"query"_s);
    if (!value.isString())
        return std::nullopt;
    // Trimmed before the cut, so leading blanks do not use up the length limit.
    const QString query = value.toString().trimmed();
    if (query.isEmpty())
        return std::nullopt;
    return SearchArguments { graphemePrefix(query, queryLength), documentArgument(input) };
}

std::optional<ReadArguments> readArguments(const QJsonObject &input)
{
    const std::optional<qint64> first = intArgument(input.value(u"from_page"_s));
    if (!first || *first < 1)
        return std::nullopt;
    const std::optional<qint64> to = intArgument(input.value(u"to_page"_s));
    // A to_page that is missing, unreadable or before from_page falls back to the first page, so
    // last is never below first: 5 to 3 reads page 5 alone, and 5 to 40 is cut to 5 to 14.
    qint64 last = to && *to > *first ? *to : *first;
    // first + 9 cannot overflow past this bound; a first page that large lies beyond every document.
    if (*first <= std::numeric_limits<qint64>::max() - (pagesPerRead - 1))
        last = std::min(last, *first + (pagesPerRead - 1));
    return ReadArguments { *first, last, documentArgument(input) };
}

// Goes from strict to loose matching, ignoring case, and finishes one pass over the list before
// starting the next. For "report", a document named exactly "report" therefore wins over an
// earlier "report.pdf", which matches only by its stem. Among equal matches in the first two
// passes, the earliest in the list is returned.
std::variant<DocumentSearchLogic::DocumentInfo, ResolveError> resolve(
    const std::optional<QString> &name, const QList<DocumentSearchLogic::DocumentInfo> &documents)
{
    QStringList names;
    for (const auto &document : documents)
        names.append(document.filename);
    if (documents.isEmpty())
        return ResolveError { ResolveError::Kind::noDocuments, {}, {} };
    const QString wanted = name ? name->trimmed().toLower() : QString();
    if (!wanted.isEmpty()) {
        for (const auto &document : documents) {
            if (document.filename.toLower() == wanted || document.id.toLower() == wanted)
                return document;
        }
        for (const auto &document : documents) {
            if (filenameStem(document.filename).toLower() == wanted)
                return document;
        }
        const DocumentSearchLogic::DocumentInfo *prefixed = nullptr;
        int prefixCount = 0;
        for (const auto &document : documents) {
            if (document.filename.toLower().startsWith(wanted)) {
                prefixed = &document;
                ++prefixCount;
            }
        }
        // A prefix must fit one document only: "rep" with "report.pdf" and "reply.pdf" counts 2
        // and ends as notFound, whose list of names lets the model choose.
        if (prefixCount == 1)
            return *prefixed;
        return ResolveError { ResolveError::Kind::notFound, wanted, names };
    }
    if (documents.size() == 1)
        return documents.first();
    return ResolveError { ResolveError::Kind::ambiguous, {}, names };
}

QString searchResultText(const QList<DocumentSearchLogic::Candidate> &sorted, const QString &query,
    const DocumentSearchLogic::DocumentInfo &document)
{
    if (sorted.isEmpty())
        return u"No passages in "_s + document.filename + u" match '"_s + query
            + u"'. Try other words, or read_document_pages to browse."_s;
    QStringList entries;
    for (const auto &candidate : sorted.first(std::min(sorted.size(), passagesShown))) {
        QString text = candidate.chunk.text;
        // The ellipsis comes on top of the limit, so a cut passage has 900 graphemes of text plus
        // one.
        if (Graphemes::count(text) > passageShownLength)
            text = graphemePrefix(text, passageShownLength) + u'…';
        entries.append(u"[p. "_s + QString::number(candidate.chunk.page) + u"] "_s + text);
    }
    // The number stated is that of the passages shown: 30 candidates still read as "6 passages".
    return document.filename + u" ("_s + QString::number(document.pageCount) + u" pages) — "_s
        + QString::number(entries.size()) + (entries.size() == 1 ? u" passage"_s : u" passages"_s) + u" for '"_s + query
        + u"':\n\n"_s + entries.join(u"\n\n"_s);
}

Answer pagesText(const QStringList &pages, qint64 first, qint64 last, const DocumentSearchLogic::DocumentInfo &document)
{
    const qint64 pageCount = pages.size();
    if (first > pageCount || first < 1)
        return { document.filename + u" has "_s + QString::number(pageCount) + u" pages; page "_s
                + QString::number(first) + u" doesn't exist."_s,
            true };
    const qint64 end = std::min(last, pageCount);
    QStringList entries;
    qsizetype total = 0;
    // The last page added so far, used in the heading. The loop needs last to be at least first,
    // as readArguments ensures; otherwise no page is added and the heading ends before it starts.
    qint64 taken = first - 1;
    std::optional<qint64> stoppedAt;
    for (qint64 page = first; page <= end; ++page) {
        QString text = pages.at(qsizetype(page - 1)).trimmed();
        if (text.isEmpty())
            text = u"(no text on this page — it may be an image)"_s;
        const QString entry = u"[Page "_s + QString::number(page) + u"]\n"_s + text;
        const qsizetype length = Graphemes::count(entry);
        // The first page is taken whatever its length, so a long page cannot block reading. With
        // entries of 10000 graphemes, two make 20000; a third would reach 30000, over 24000, so
        // the loop stops and the answer names that page as the next start.
        if (!entries.isEmpty() && total + length > readCharacters) {
            stoppedAt = page;
            break;
        }
        // Only the first entry can be cut here, since later ones have passed the test above. total
        // grows by the uncut length, so after an oversized page the next one ends the loop.
        entries.append(graphemePrefix(entry, readCharacters));
        total += length;
        taken = page;
    }
    QString text = document.filename + u", pages "_s + QString::number(first) + u"–"_s + QString::number(taken)
        + u" of "_s + QString::number(pageCount) + u":\n\n"_s + entries.join(u"\n\n"_s);
    if (stoppedAt)
        text += u"\n\n(Stopped before page "_s + QString::number(*stoppedAt)
            + u" to stay within the read limit — call again from page "_s + QString::number(*stoppedAt) + u".)"_s;
    return { text, false };
}

} // namespace DocumentToolLogic
