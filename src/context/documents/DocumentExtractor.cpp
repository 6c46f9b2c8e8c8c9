#include "context/documents/DocumentExtractor.h"

#include "base/text/Graphemes.h"
#include "base/text/TokenEstimate.h"
#include "context/documents/DocumentLibrary.h"
#include "context/documents/DocumentReaders.h"
#include "context/documents/DocumentSearchLogic.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtCore/QXmlStreamReader>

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
    if (file.error() != QFileDevice::NoError)
        throw ExtractionError(ExtractionError::Kind::cannotOpenFile);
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

QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// Keeps pages from the first while both caps hold; true when a page was dropped.
bool applyLimits(QStringList &pages)
{
    qsizetype total = 0;
    qsizetype kept = 0;
    for (; kept < pages.size() && kept < maxPages; ++kept) {
        total += Graphemes::count(pages[kept]);
        if (total > maxCharacters)
            break;
    }
    if (kept == pages.size())
        return false;
    pages.erase(pages.begin() + kept, pages.end());
    return true;
}

void appendEntries(
    const QList<OutlineNode> &nodes, int depth, int pageCount, QList<DocumentSearchLogic::OutlineEntry> &entries)
{
    for (const OutlineNode &node : nodes) {
        const QString label = node.label.trimmed();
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

QString wordDocumentText(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    QStringList paragraphs;
    QString currentPara;
    bool inText = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"w:t")
                inText = true;
            else if (name == u"w:br")
                currentPara.append(u'\n');
            else if (name == u"w:tab")
                currentPara.append(u'\t');
            break;
        }
        case QXmlStreamReader::Characters:
            if (inText)
                currentPara.append(reader.text());
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"w:t") {
                inText = false;
            } else if (name == u"w:p") {
                const QString paragraph = trimmedOfSpacesAndTabs(currentPara);
                if (!paragraph.isEmpty())
                    paragraphs.append(paragraph);
                currentPara.clear();
            }
            break;
        }
        default:
            break;
        }
    }
    return paragraphs.join(u'\n');
}

Extraction extract(const QUrl &url)
{
    const QString path = url.toLocalFile();
    const QString extension = QFileInfo(path).suffix().toLower();
    Extraction extraction;
    bool sourceCut = false;
    if (extension == u"pdf") {
        std::optional<DocumentReaders::PdfText> pdf = DocumentReaders::readPdf(path);
        if (!pdf)
            throw ExtractionError(ExtractionError::Kind::cannotOpenFile);
        extraction.pages = std::move(pdf->pages);
        extraction.outline = outlineEntries(pdf->outline, pdf->pageCount);
        sourceCut = pdf->pageCount > maxPages;
    } else if (extension == u"docx") {
        const std::optional<DocumentReaders::WordXml> word = DocumentReaders::readWordXml(path);
        if (!word || word->xml.isEmpty())
            throw ExtractionError(ExtractionError::Kind::cannotOpenFile);
        extraction.pages = DocumentSearchLogic::pages(wordDocumentText(word->xml));
        sourceCut = word->cut;
    } else if (textExtensions().contains(extension)) {
        extraction.pages = DocumentSearchLogic::pages(readText(path));
    } else {
        throw ExtractionError(ExtractionError::Kind::unsupportedFormat, extension);
    }
    if (isBlank(extraction.pages))
        throw ExtractionError(ExtractionError::Kind::emptyDocument);
    const bool dropped = applyLimits(extraction.pages);
    extraction.truncated = dropped || sourceCut;
    return extraction;
}

AttachedDocument attachment(const QUrl &url)
{
    return attachment(url, DocumentLibrary::shared());
}

AttachedDocument attachment(const QUrl &url, DocumentLibrary &library)
{
    const Extraction extraction = extract(url);
    AttachedDocument document;
    document.filename = fileName(url);
    document.truncated = extraction.truncated;
    document.kind = AttachedDocument::Kind::file;
    QString joined = extraction.pages.join(u"\n\n"_s);
    if (estimatedTokenCount(joined) <= wholeDocumentTokens)
        document.text = std::move(joined);
    else
        document.indexed = library.add(document.filename, extraction.pages, extraction.outline);
    return document;
}

AttachedDocument projectAttachment(const QUrl &url)
{
    const Extraction extraction = extract(url);
    AttachedDocument document;
    document.filename = fileName(url);
    document.kind = AttachedDocument::Kind::file;
    document.text = extraction.pages.mid(0, projectPages).join(u"\n\n"_s);
    const qsizetype cut = DocumentSearchLogic::prefixOffset(document.text, projectCharacters);
    if (cut < document.text.size()) {
        document.text.truncate(cut);
        document.truncated = true;
    } else {
        document.truncated = extraction.pages.size() > projectPages || extraction.truncated;
    }
    return document;
}

} // namespace DocumentExtractor
