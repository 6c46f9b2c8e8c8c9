#include "context/documents/DocumentReaders.h"

#include <QtCore/QFile>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <poppler-toc.h>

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

QList<DocumentExtractor::OutlineNode> outlineNodes(const poppler::toc_item &item, int depth)
{
    QList<DocumentExtractor::OutlineNode> nodes;
    if (depth <= 0)
        return nodes;
    for (const poppler::toc_item *child : item.children()) {
        if (!child)
            continue;
        // The library's outline items carry no destination, so no node has a page here.
        nodes.append(DocumentExtractor::OutlineNode {
            fromUstring(child->title()), std::nullopt, outlineNodes(*child, depth - 1) });
    }
    return nodes;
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
    for (int i = 0; i < read; ++i) {
        QString text;
        if (!document->is_locked()) {
            const std::unique_ptr<poppler::page> page(document->create_page(i));
            if (page)
                text = fromUstring(page->text());
        }
        result.pages.append(text);
    }
    if (!document->is_locked()) {
        const std::unique_ptr<poppler::toc> toc(document->create_toc());
        if (toc && toc->root())
            result.outline = outlineNodes(*toc->root(), 2);
    }
    return result;
}

std::optional<WordXml> readWordXml(const QString &path)
{
    int error = 0;
    const std::unique_ptr<zip_t, ZipArchive> archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return std::nullopt;
    const std::unique_ptr<zip_file_t, ZipEntry> entry(zip_fopen(archive.get(), "word/document.xml", 0));
    if (!entry)
        return std::nullopt;
    // The entry's declared size is not trusted: read in pieces up to the cap.
    WordXml result;
    constexpr qsizetype piece = 256 * 1024;
    while (true) {
        const qsizetype room = DocumentExtractor::maxWordXmlBytes + 1 - result.xml.size();
        if (room <= 0)
            break;
        const qsizetype offset = result.xml.size();
        const qsizetype want = std::min(piece, room);
        result.xml.resize(offset + want);
        const zip_int64_t got = zip_fread(entry.get(), result.xml.data() + offset, zip_uint64_t(want));
        if (got < 0)
            return std::nullopt;
        result.xml.resize(offset + qsizetype(got));
        if (got == 0)
            break;
    }
    if (result.xml.size() > DocumentExtractor::maxWordXmlBytes) {
        result.xml.truncate(DocumentExtractor::maxWordXmlBytes);
        result.cut = true;
    }
    return result;
}

} // namespace DocumentReaders
