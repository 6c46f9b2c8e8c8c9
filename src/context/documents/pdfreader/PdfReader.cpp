// The PDF module: text and outline through the PDF library. Built as a module of its own, outside the
// core library (see PdfModule.h); it links Qt Core and the PDF library only.
#include "context/documents/PdfModule.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-link.h>
#include <poppler-page.h>
#include <poppler-qt6.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <type_traits>

namespace {

// The library reports damaged files on standard error; what it says is of no use to the user.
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

} // namespace

extern "C" Q_DECL_EXPORT bool quorvel_pdf_read(const QString &path, qsizetype maxPages,
    const PdfModule::PageSink &sink, DocumentReaders::PdfText &result)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { poppler::set_debug_error_function(quietPoppler, nullptr); });

    const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.toStdString()));
    if (!document)
        return false;
    result.pageCount = std::max(document->pages(), 0);
    const int read = int(std::min<qsizetype>(result.pageCount, maxPages));
    for (int i = 0; i < read; ++i) {
        QString text;
        if (!document->is_locked()) {
            const std::unique_ptr<poppler::page> page(document->create_page(i));
            if (page)
                text = fromUstring(page->text());
        }
        if (!sink(text))
            break;
    }
    if (!document->is_locked())
        result.outline = pdfOutline(path);
    return true;
}

// The entry point keeps the type both sides agree on.
static_assert(std::is_same_v<decltype(&quorvel_pdf_read), PdfModule::ReadFunction>);
