/*
 * Turns an attached file into pages of plain text and those into an attachment. extract() picks a
 * reader by the lower-cased extension, refuses blank results, then drops pages beyond the caps;
 * attachment() and projectAttachment() start from it. Word XML goes through an incremental parser:
 * add() puts new bytes behind the construct left unfinished by the last call, and step() consumes
 * one construct at a time, collecting text in m_paragraph until endParagraph() moves it to m_text.
 * Parsing stops for good when the root element closes, on a parse error or past the character
 * limit.
 */
#include "context/documents/DocumentExtractor.h"

#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"
#include "base/text/TokenEstimate.h"
#include "context/documents/DocumentLibrary.h"
#include "context/documents/DocumentReaders.h"
#include "context/documents/DocumentSearchLogic.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace DocumentExtractor {

namespace {

QString describe(ExtractionError::Kind kind, const QString &extension)
{
    switch (kind) {
    case ExtractionError::Kind::unsupportedFormat:
        return u"."_s + extension + u" files are not supported. Attach an image, PDF, DOCX, or text file."_s;
    case ExtractionError::Kind::cannotOpenFile:
        return u"Could not read the document."_s;
    case ExtractionError::Kind::emptyDocument:
        return u"The document appears to be empty."_s;
    case ExtractionError::Kind::cannotDecodeImage:
        return u"Could not read that image."_s;
    case ExtractionError::Kind::tookTooLong:
        return u"That PDF took too long to read, so it wasn't attached."_s;
    case ExtractionError::Kind::neededTooMuchMemory:
        return u"That PDF needed too much memory to read, so it wasn't attached."_s;
    }
    return {};
}

// UTF-8 when the bytes are valid UTF-8, else Latin-1 (which reads any bytes).
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExtractionError(ExtractionError::Kind::cannotOpenFile);
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got when a read fails midway, so the error state is the only
    // sign that text is missing.
    if (file.error() != QFileDevice::NoError)
        throw ExtractionError(ExtractionError::Kind::cannotOpenFile);
    // Stateless decoding counts a multi-byte sequence cut off at the end as an error instead of
    // waiting for more bytes. The conversion runs when its result becomes a QString, so hasError()
    // must be asked after that.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool isBlank(const QStringList &pages)
{
    for (const QString &page : pages) {
        if (!page.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Keeps pages from the first while both caps hold; true when a page was dropped.
bool applyLimits(QStringList &pages)
{
    qsizetype total = 0;
    qsizetype kept = 0;
    for (; kept < pages.size() && kept < maxPages; ++kept) {
        // The page that crosses the cap is dropped whole: pages of 3,000,000, 2,500,000 and
        // 1,000,000 characters reach 6,500,000 at the third, so two are kept.
        total += Graphemes::count(pages[kept]);
        if (total > maxCharacters)
            break;
    }
    if (kept == pages.size())
        return false;
    pages.erase(pages.begin() + kept, pages.end());
    return true;
}

// Walks the tree parent first; depth is the number of levels still to visit, this one included. A
// node that gives no entry is skipped alone, and its children are still visited.
void appendEntries(
    const QList<OutlineNode> &nodes, int depth, int pageCount, QList<DocumentSearchLogic::OutlineEntry> &entries)
{
    for (const OutlineNode &node : nodes) {
        const QString label = node.label.trimmed();
        // Page indexes are 0-based and entries 1-based: with 10 pages, index 9 becomes page 10 and
        // index 10 is left out.
        if (!label.isEmpty() && node.pageIndex && *node.pageIndex >= 0 && *node.pageIndex < pageCount)
            entries.append(
                { label.left(DocumentSearchLogic::prefixOffset(label, maxOutlineTitle)), *node.pageIndex + 1 });
        if (depth > 1)
            appendEntries(node.children, depth - 1, pageCount, entries);
    }
}

QString fileName(const QUrl &url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

} // namespace

ExtractionError::ExtractionError(Kind kind, const QString &extension)
    : std::runtime_error(describe(kind, extension).toStdString())
    , m_kind(kind)
{
}

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> set { u"png"_s, u"jpg"_s, u"jpeg"_s, u"heic"_s, u"heif"_s, u"gif"_s, u"bmp"_s, u"tiff"_s,
        u"tif"_s, u"webp"_s };
    return set;
}

const QSet<QString> &textExtensions()
{
    static const QSet<QString> set { u"txt"_s, u"text"_s, u"md"_s, u"markdown"_s, u"csv"_s, u"tsv"_s, u"log"_s,
        u"json"_s, u"yaml"_s, u"yml"_s, u"xml"_s, u"html"_s, u"htm"_s, u"css"_s, u"swift"_s, u"js"_s, u"ts"_s, u"jsx"_s,
        u"tsx"_s, u"py"_s, u"rb"_s, u"go"_s, u"rs"_s, u"c"_s, u"h"_s, u"cpp"_s, u"hpp"_s, u"m"_s, u"mm"_s, u"java"_s,
        u"kt"_s, u"sh"_s, u"sql"_s };
    return set;
}

QList<DocumentSearchLogic::OutlineEntry> outlineEntries(const QList<OutlineNode> &rootChildren, int pageCount)
{
    QList<DocumentSearchLogic::OutlineEntry> entries;
    appendEntries(rootChildren, 2, pageCount, entries);
    if (entries.size() > maxOutlineEntries)
        entries.resize(maxOutlineEntries);
    return entries;
}

// The whole part goes in with one add() and no limit; a paragraph still open at the end is left
// out, because text() is not told of a cut.
QString wordDocumentText(const QByteArray &xml)
{
    WordTextReader reader;
    reader.add(xml);
    return reader.text();
}

namespace {

// A comment, CDATA section, declaration or tag longer than this is taken for a parse error, so that
// an unfinished one is never carried (and scanned again) without end.
constexpr qsizetype longestWordMarkup = 1024 * 1024;

// Only a name's first byte is checked. Bytes from 0x80 up belong to multi-byte UTF-8 characters;
// the cast is needed because char may be signed, which would make them negative.
bool isWordNameStart(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool isWordSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The code point of an entity's name (between "&" and ";"); none for an unknown or invalid one.
std::optional<char32_t> wordEntity(QByteArrayView name)
{
    if (name == "amp")
        return U'&';
    if (name == "lt")
        return U'<';
    if (name == "gt")
        return U'>';
    if (name == "quot")
        return U'"';
    if (name == "apos")
        return U'\'';
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    bool ok = false;
    // "#x41" and "#65" both give the letter A. A bare "#x" leaves no digits, so toUInt() reports
    // failure.
    const uint value = name[1] == 'x' ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char32_t(value);
}

} // namespace

WordTextReader::WordTextReader(qsizetype characterLimit)
    : m_limit(characterLimit)
    , m_nextCheck(characterLimit)
{
}

bool WordTextReader::add(QByteArrayView bytes)
{
    if (m_state != State::reading || m_full)
        return false;
    QByteArray joined;
    QByteArrayView rest = bytes;
    if (!m_carry.isEmpty()) {
        // rest is only a view, so the joined bytes need an owner that outlives the loop; m_carry
        // cannot be it, as it is assigned again below.
        joined = std::move(m_carry);
        m_carry = QByteArray();
        joined.append(bytes);
        rest = joined;
    }
    while (!rest.isEmpty() && m_state == State::reading && !m_full) {
        // A false step() leaves rest at the start of the unfinished construct, which is read again
        // from its first byte when more bytes come.
        if (!step(rest)) {
            if (rest.size() > longestWordMarkup)
                m_state = State::failed;
            else
                m_carry = rest.toByteArray();
            break;
        }
    }
    return m_state == State::reading && !m_full;
}

bool WordTextReader::step(QByteArrayView &rest)
{
    if (rest[0] == '<')
        return markup(rest);
    if (rest[0] == '&') {
        // The longest references without leading zeros, such as "&#x10FFFF;", take 10 bytes, so a
        // ";" missing from 12 bytes is an error, while one missing from fewer may still arrive.
        const qsizetype end = rest.first(std::min<qsizetype>(rest.size(), 12)).indexOf(';');
        if (end < 0) {
            if (rest.size() < 12)
                return false;
            m_state = State::failed;
            return true;
        }
        const std::optional<char32_t> c = wordEntity(rest.sliced(1, end - 1));
        if (!c) {
            m_state = State::failed;
            return true;
        }
        if (m_inText) {
            const char32_t ucs4[] = { *c };
            m_paragraph.append(QString::fromUcs4(ucs4, 1));
            checkLimit();
        }
        rest = rest.sliced(end + 1);
        return true;
    }
    const char *begin = rest.data();
    const auto *tag = static_cast<const char *>(std::memchr(begin, '<', size_t(rest.size())));
    const qsizetype untilTag = tag ? tag - begin : rest.size();
    // rest starts with neither "<" nor "&" here, so the run has at least one byte and the loop in
    // add() moves on.
    const auto *entity = static_cast<const char *>(std::memchr(begin, '&', size_t(untilTag)));
    const qsizetype n = entity ? entity - begin : untilTag;
    if (m_inText)
        appendText(rest.first(n));
    rest = rest.sliced(n);
    return true;
}

bool WordTextReader::markup(QByteArrayView &rest)
{
    const auto consumeThrough = [&rest](qsizetype from, QByteArrayView terminator, QByteArrayView *inside) {
        const qsizetype at = rest.indexOf(terminator, from);
        if (at < 0)
            return false;
        if (inside)
            *inside = rest.sliced(from, at - from);
        rest = rest.sliced(at + terminator.size());
        return true;
    };
    if (rest.size() < 2)
        return false;
    if (rest[1] != '!' && rest[1] != '?')
        return tagMarkup(rest);
    if (rest.startsWith("<!--"))
        return consumeThrough(4, "-->", nullptr);
    // A start such as "<![CD" may still become a CDATA section; without waiting, it would be read
    // as a declaration below.
    if (rest.size() < 9 && QByteArrayView("<![CDATA[").startsWith(rest))
        return false;
    if (rest.startsWith("<![CDATA[")) {
        QByteArrayView content;
        if (!consumeThrough(9, "]]>", &content))
            return false;
        // Taken as it stands: "&amp;" inside CDATA is five characters of text, not an entity.
        if (m_inText)
            appendText(content);
        return true;
    }
    if (rest.startsWith("<?"))
        return consumeThrough(2, "?>", nullptr);
    if (rest.startsWith("<!")) {
        // A declaration, with its internal subset in brackets.
        int depth = 0;
        // The ">" of a declaration inside the brackets is met at depth 1 and passed over; the one
        // after the closing bracket is met at depth 0 and ends the markup.
        for (qsizetype i = 2; i < rest.size(); ++i) {
            if (rest[i] == '[')
                ++depth;
            else if (rest[i] == ']')
                --depth;
            else if (rest[i] == '>' && depth <= 0) {
                rest = rest.sliced(i + 1);
                return true;
            }
        }
        return false;
    }
    return tagMarkup(rest);
}

bool WordTextReader::tagMarkup(QByteArrayView &rest)
{
    // A start or end tag: up to the ">" outside quoted attribute values (searched for, not walked
    // byte by byte: a part holds millions of tags).
    const char *data = rest.data();
    const qsizetype size = rest.size();
    const auto find = [data, size](char c, qsizetype from, qsizetype to) -> qsizetype {
        const auto *at = static_cast<const char *>(std::memchr(data + from, c, size_t(std::min(to, size) - from)));
        return at ? at - data : -1;
    };
    qsizetype close = -1;
    qsizetype i = 1;
    // Each round looks as far as the next quote or ">". If a quote comes first, its whole value is
    // skipped: in b="x>y" followed by ">", the first ">" is passed over with the value and the
    // second closes the tag.
    while (i < size) {
        const qsizetype greater = find('>', i, size);
        const qsizetype until = greater < 0 ? size : greater;
        const qsizetype doubleQuote = find('"', i, until);
        // The single quote is sought only before the double one, so if it is found it comes first
        // and opens the value.
        const qsizetype singleQuote = find('\'', i, doubleQuote < 0 ? until : doubleQuote);
        const qsizetype quote = singleQuote >= 0 ? singleQuote : doubleQuote;
        if (find('<', i, quote >= 0 ? quote : until) >= 0) {
            m_state = State::failed;
            return true;
        }
        if (quote < 0) {
            close = greater;
            break;
        }
        const qsizetype closingQuote = find(data[quote], quote + 1, size);
        if (closingQuote < 0)
            break;
        i = closingQuote + 1;
    }
    if (close < 0)
        return false;
    const bool isEnd = data[1] == '/';
    const bool selfClosing = !isEnd && data[close - 1] == '/';
    const qsizetype nameStart = isEnd ? 2 : 1;
    qsizetype nameEnd = nameStart;
    while (nameEnd < close && !isWordSpace(data[nameEnd]) && data[nameEnd] != '/')
        ++nameEnd;
    const QByteArrayView name(data + nameStart, nameEnd - nameStart);
    rest = rest.sliced(close + 1);
    if (name.isEmpty() || !isWordNameStart(name[0])) {
        m_state = State::failed;
        return true;
    }
    if (!isEnd) {
        if (name == "w:t")
            m_inText = true;
        else if (name == "w:br")
            m_paragraph.append(u'\n');
        else if (name == "w:tab")
            m_paragraph.append(u'\t');
        // A self-closing element is not put in m_open and goes on below as if its end tag had
        // followed, so an empty "w:p" also ends the paragraph.
        if (!selfClosing) {
            // The open names are kept in one buffer, each followed by its length.
            const auto length = quint32(name.size());
            m_open.append(name);
            m_open.append(reinterpret_cast<const char *>(&length), sizeof length);
            return true;
        }
    } else {
        // The length sits in the last four bytes, so the top name is found from the end. With
        // "w:p" and "w:t" open the buffer has 14 bytes; the end tag of "w:t" reads length 3,
        // compares from offset 7 and truncates to 7. memcpy is used because the length may be
        // unaligned.
        quint32 length = 0;
        if (m_open.size() >= qsizetype(sizeof length))
            std::memcpy(&length, m_open.constData() + m_open.size() - sizeof length, sizeof length);
        const qsizetype top = m_open.size() - qsizetype(sizeof length) - qsizetype(length);
        // The empty test must come first: with no element open, top is -4.
        if (m_open.isEmpty() || QByteArrayView(m_open.constData() + top, length) != name) {
            m_state = State::failed;
            return true;
        }
        m_open.truncate(top);
    }
    if (name == "w:t")
        m_inText = false;
    else if (name == "w:p")
        endParagraph();
    // Start tags have returned above, so an empty m_open means the root element is closed; bytes
    // after it are ignored.
    if (m_open.isEmpty())
        m_state = State::ended;
    return true;
}

void WordTextReader::appendText(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // The decoder keeps its state between calls, so a multi-byte character split between two add()
    // calls is completed by the second.
    m_paragraph.append(QString(m_utf8(bytes)));
    checkLimit();
}

void WordTextReader::endParagraph()
{
    const QString paragraph = trimmedOfSpacesAndTabs(m_paragraph);
    m_paragraph.clear();
    if (!paragraph.isEmpty()) {
        if (!m_text.isEmpty()) {
            m_text.append(u'\n');
            // The joining newline counts too: "ab" and "cde" make 2 + 1 + 3 = 6 characters.
            ++m_textCharacters;
        }
        m_text.append(paragraph);
        m_textCharacters += Graphemes::count(paragraph);
    }
    if (m_limit < 0)
        return;
    if (m_textCharacters > m_limit)
        m_full = true;
    // Each character takes at least one UTF-16 unit: no check is needed before this length.
    m_nextCheck = m_limit - m_textCharacters;
}

void WordTextReader::checkLimit()
{
    if (m_limit < 0 || m_paragraph.size() <= m_nextCheck)
        return;
    const qsizetype total = m_textCharacters + (m_text.isEmpty() ? 0 : 1) + Graphemes::count(m_paragraph);
    if (total > m_limit) {
        m_full = true;
        return;
    }
    // Counted again only after the paragraph grew by half (a text of many combining marks may need
    // several counts; this keeps them linear in all).
    m_nextCheck = m_paragraph.size() + std::max({ m_limit - total, m_paragraph.size() / 2, qsizetype(4096) });
}

QString WordTextReader::text(bool cutShort) const
{
    QString result = m_text;
    // endParagraph() clears m_paragraph, so a finished paragraph is not added twice. After a parse
    // error the open paragraph is dropped, even if the part was cut.
    if ((cutShort || m_full) && m_state != State::failed) {
        const QString paragraph = trimmedOfSpacesAndTabs(m_paragraph);
        if (!paragraph.isEmpty()) {
            if (!result.isEmpty())
                result.append(u'\n');
            result.append(paragraph);
        }
    }
    return result;
}

// The extension alone decides, not the content, and image extensions end in unsupportedFormat. The
// stop token is handed only to the PDF reader.
Extraction extract(const QUrl &url, std::stop_token stop, const ReadBounds &bounds)
{
    const QString path = url.toLocalFile();
    const QString extension = QFileInfo(path).suffix().toLower();
    Extraction extraction;
    bool sourceCut = false;
    if (extension == u"pdf") {
        std::optional<DocumentReaders::PdfText> pdf = DocumentReaders::readPdf(path, stop, bounds);
        if (!pdf)
            throw ExtractionError(ExtractionError::Kind::cannotOpenFile);
        extraction.pages = std::move(pdf->pages);
        extraction.outline = outlineEntries(pdf->outline, pdf->pageCount);
        // Judged by the document's own page count: a PDF of 2,500 pages counts as cut even if the
        // reader returned 2,000 and applyLimits() has nothing to drop.
        sourceCut = pdf->pageCount > maxPages;
    } else if (extension == u"docx") {
        const std::optional<DocumentReaders::WordText> word = DocumentReaders::readWordText(path);
        if (!word)
            throw ExtractionError(ExtractionError::Kind::cannotOpenFile);
        extraction.pages = DocumentSearchLogic::pages(word->text);
        sourceCut = word->cut;
    } else if (textExtensions().contains(extension)) {
        extraction.pages = DocumentSearchLogic::pages(readText(path));
    } else {
        throw ExtractionError(ExtractionError::Kind::unsupportedFormat, extension);
    }
    if (isBlank(extraction.pages))
        throw ExtractionError(ExtractionError::Kind::emptyDocument);
    // Kept as its own statement: written behind sourceCut in the || below, the trimming would be
    // skipped whenever sourceCut is true.
    const bool dropped = applyLimits(extraction.pages);
    extraction.truncated = dropped || sourceCut;
    return extraction;
}

AttachedDocument attachment(const QUrl &url, std::stop_token stop)
{
    return attachment(url, DocumentLibrary::shared(), std::move(stop));
}

AttachedDocument attachment(const QUrl &url, DocumentLibrary &library, std::stop_token stop)
{
    const Extraction extraction = extract(url, std::move(stop));
    AttachedDocument document;
    document.filename = fileName(url);
    document.truncated = extraction.truncated;
    document.kind = AttachedDocument::Kind::file;
    QString joined = extraction.pages.join(u"\n\n"_s);
    // The bound is inclusive: an estimate of exactly 10,000 still travels whole. Above it text
    // stays empty and the library gets the separate pages, which keeps the page boundaries.
    if (estimatedTokenCount(joined) <= wholeDocumentTokens)
        document.text = std::move(joined);
    else
        document.indexed = library.add(document.filename, extraction.pages, extraction.outline);
    return document;
}

AttachedDocument projectAttachment(const QUrl &url, std::stop_token stop)
{
    const Extraction extraction = extract(url, std::move(stop));
    AttachedDocument document;
    document.filename = fileName(url);
    document.kind = AttachedDocument::Kind::file;
    document.text = extraction.pages.mid(0, projectPages).join(u"\n\n"_s);
    const qsizetype cut = DocumentSearchLogic::prefixOffset(document.text, projectCharacters);
    // A cut before the end means more than 15,000 characters. Otherwise only earlier losses count:
    // 7 short pages may fit the cap, yet 2 of them were left out above.
    if (cut < document.text.size()) {
        document.text.truncate(cut);
        document.truncated = true;
    } else {
        document.truncated = extraction.pages.size() > projectPages || extraction.truncated;
    }
    return document;
}

} // namespace DocumentExtractor
