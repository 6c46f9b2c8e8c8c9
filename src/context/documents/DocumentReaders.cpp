#include "context/documents/DocumentReaders.h"

#include "base/text/Graphemes.h"
#include "context/documents/DocumentSearchLogic.h"
#include "context/documents/DocumentsLogging.h"
#include "context/documents/PdfModule.h"
#include "platform/libraries/RuntimeLibrary.h"

#include <QtCore/QFile>

#include <zip.h>

#include <memory>

#include <dlfcn.h>

namespace DocumentReaders {

namespace {

/// The PDF module's reader, opened the first time a PDF is read and kept open for the process; null
/// when the module is missing (logged once).
PdfModule::ReadFunction pdfReader()
{
    static const PdfModule::ReadFunction reader = []() -> PdfModule::ReadFunction {
        QByteArray error;
        void *module = RuntimeLibrary::open(PdfModule::fileName, &error);
        if (!module) {
            qCWarning(lcDocuments) << "PDF reading is not available:" << error;
            return nullptr;
        }
        auto read = reinterpret_cast<PdfModule::ReadFunction>(dlsym(module, PdfModule::readFunctionName));
        if (!read)
            qCWarning(lcDocuments) << "PDF reading is not available: the module lacks its reader";
        return read;
    }();
    return reader;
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
    const PdfModule::ReadFunction read = pdfReader();
    if (!read)
        return std::nullopt;
    PdfText result;
    qsizetype characters = 0;
    const PdfModule::PageSink keep = [&](const QString &text) {
        characters += Graphemes::count(text);
        result.pages.append(text);
        // The extraction keeps no page past this one.
        return characters <= DocumentExtractor::maxCharacters;
    };
    if (!read(path, DocumentExtractor::maxPages, keep, result))
        return std::nullopt;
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
