#include "context/documents/DocumentReaders.h"

#include "base/text/Graphemes.h"
#include "context/documents/DocumentSearchLogic.h"

#include <QtCore/QFile>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <poppler-link.h>
#include <poppler-qt6.h>

#include <zip.h>

#include <memory>
#include <mutex>

namespace DocumentReaders {

namespace {

// Poppler reports damaged files on standard error; what it says is of no use to the user.
void quietPoppler(const std::string &, void *) { }

QString fromUstring(const poppler::ustring &text)
{
    const poppler::byte_array utf8 = text.to_utf8();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QList<DocumentExtractor::OutlineNode> outlineNodes(const QList<Poppler::OutlineItem> &items, int depth)
{
    QList<DocumentExtractor::OutlineNode> nodes;
    if (depth <= 0)
        return nodes;
    for (const Poppler::OutlineItem &item : items) {
        if (item.isNull())
            continue;
        std::optional<int> pageIndex;
        if (const QSharedPointer<const Poppler::LinkDestination> destination = item.destination();
            destination && destination->pageNumber() >= 1)
            pageIndex = destination->pageNumber() - 1;
        nodes.append(DocumentExtractor::OutlineNode {
            item.name(), pageIndex, depth > 1 ? outlineNodes(item.children(), depth - 1) : QList<DocumentExtractor::OutlineNode> {} });
    }
    return nodes;
}

/// The first two levels of the outline, with the destination pages the other reader lacks.
QList<DocumentExtractor::OutlineNode> pdfOutline(const QString &path)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return {};
    return outlineNodes(document->outline(), 2);
}

struct ZipArchive {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipEntry {
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};

} // namespace

std::optional<PdfText> readPdf(const QString &path)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { poppler::set_debug_error_function(quietPoppler, nullptr); });

    const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.toStdString()));
    if (!document)
        return std::nullopt;
    PdfText result;
    result.pageCount = std::max(document->pages(), 0);
    const int read = int(std::min<qsizetype>(result.pageCount, DocumentExtractor::maxPages));
    result.pages.reserve(read);
    qsizetype characters = 0;
    for (int i = 0; i < read; ++i) {
        QString text;
        if (!document->is_locked()) {
            const std::unique_ptr<poppler::page> page(document->create_page(i));
            if (page)
                text = fromUstring(page->text());
        }
        characters += Graphemes::count(text);
        result.pages.append(text);
        // The extraction keeps no page past this one.
        if (characters > DocumentExtractor::maxCharacters)
            break;
    }
    if (!document->is_locked())
        result.outline = pdfOutline(path);
    return result;
}

std::optional<WordText> readWordText(const QString &path)
{
    int error = 0;
    const std::unique_ptr<zip_t, ZipArchive> archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return std::nullopt;
    const std::unique_ptr<zip_file_t, ZipEntry> entry(zip_fopen(archive.get(), "word/document.xml", 0));
    if (!entry)
        return std::nullopt;
    // The entry's declared size is not trusted: read in pieces, and only while the text is wanted.
    // Beyond the characters the extraction keeps, one page more shows where its last page ends.
    DocumentExtractor::WordTextReader reader(DocumentExtractor::maxCharacters + DocumentSearchLogic::pageLength);
    constexpr qsizetype piece = 256 * 1024;
    QByteArray buffer(piece, Qt::Uninitialized);
    qsizetype read = 0;
    bool cut = false;
    while (true) {
        if (read >= DocumentExtractor::maxWordXmlBytes) {
            char next = 0;
            cut = zip_fread(entry.get(), &next, 1) > 0;
            break;
        }
        const qsizetype want = std::min(piece, DocumentExtractor::maxWordXmlBytes - read);
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), zip_uint64_t(want));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        read += qsizetype(got);
        if (!reader.add(QByteArrayView(buffer.constData(), qsizetype(got))))
            break;
    }
    if (read == 0)
        return std::nullopt;
    return WordText { reader.text(cut), cut || reader.full() };
}

} // namespace DocumentReaders
