// The PDF reader program: text and outline through the PDF library, in a process of its own (see
// PdfReaderWire.h). It links Qt Core and the PDF library only (and builds the core's grapheme count
// in), and is started with its bounds set.
#include "context/documents/PdfReaderWire.h"

#include "base/text/Graphemes.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-link.h>
#include <poppler-page.h>
#include <poppler-qt6.h>

#include <QtCore/QFile>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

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
        nodes.append(DocumentExtractor::OutlineNode { item.name(), pageIndex,
            depth > 1 ? outlineNodes(item.children(), depth - 1) : QList<DocumentExtractor::OutlineNode> {} });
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

int readPdf(const QString &path, qsizetype maxPages, qsizetype maxCharacters)
{
    poppler::set_debug_error_function(quietPoppler, nullptr);
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.toStdString()));
    if (!document)
        return PdfReaderWire::notAPdf;
    DocumentReaders::PdfText result;
    result.pageCount = std::max(document->pages(), 0);
    const int read = int(std::min<qsizetype>(result.pageCount, maxPages));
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
        if (characters > maxCharacters)
            break;
    }
    if (!document->is_locked())
        result.outline = pdfOutline(path);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return PdfReaderWire::usage;
    QDataStream stream(&out);
    PdfReaderWire::write(stream, result);
    return out.flush() && stream.status() == QDataStream::Ok ? PdfReaderWire::done : PdfReaderWire::usage;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return PdfReaderWire::usage;
    bool pagesOk = false;
    bool charactersOk = false;
    const qsizetype maxPages = QByteArray(argv[2]).toLongLong(&pagesOk);
    const qsizetype maxCharacters = QByteArray(argv[3]).toLongLong(&charactersOk);
    if (!pagesOk || !charactersOk || maxPages < 0 || maxCharacters < 0)
        return PdfReaderWire::usage;
    try {
        return readPdf(QFile::decodeName(argv[1]), maxPages, maxCharacters);
    } catch (const std::bad_alloc &) {
        // The address-space bound was reached.
        std::_Exit(PdfReaderWire::outOfMemory);
    }
}
