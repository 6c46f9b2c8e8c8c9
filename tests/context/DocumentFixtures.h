// Small documents written by the tests themselves: PDFs with one text line per page, Word
// archives, and a document library in a temporary folder sealed with a key of its own.
#pragma once

#include "account/AtRestEnvelope.h"
#include "context/documents/DocumentLibrary.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <openssl/rand.h>
#include <zip.h>

#include <functional>
#include <memory>

namespace DocumentFixtures {

/// One outline item of a fixture PDF: its title, its 0-based destination page (-1: none) and its
/// children.
struct PdfOutlineItem {
    QByteArray title;
    int page = 0;
    QList<PdfOutlineItem> children;
};

/// A PDF whose pages each show one line of text (letters, digits and spaces); an empty string makes
/// a page without text, as a scanned page is. With `outline`, the catalog carries that outline.
inline QByteArray pdf(const QStringList &pageTexts, const QList<PdfOutlineItem> &outline = {})
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const auto object = [&](const QByteArray &body) {
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const qsizetype count = pageTexts.size();
    const auto pageRef = [](qsizetype i) -> QByteArray { return QByteArray::number(4 + 2 * i) + " 0 R"; };
    QByteArray kids;
    for (qsizetype i = 0; i < count; ++i)
        kids += pageRef(i) + " ";
    const qsizetype outlineRoot = 4 + 2 * count;
    object("<< /Type /Catalog /Pages 2 0 R"
        + (outline.isEmpty() ? QByteArray() : " /Outlines " + QByteArray::number(outlineRoot) + " 0 R") + " >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (qsizetype i = 0; i < count; ++i) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents "
            + QByteArray::number(5 + 2 * i) + " 0 R >>");
        const QByteArray stream
            = pageTexts[i].isEmpty() ? QByteArray() : "BT /F1 12 Tf 72 720 Td (" + pageTexts[i].toLatin1() + ") Tj ET";
        object("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    if (!outline.isEmpty()) {
        // Numbers in preorder after the root, so each item's neighbours are known before it is written.
        QList<std::pair<const PdfOutlineItem *, qsizetype>> order;
        std::function<void(const QList<PdfOutlineItem> &)> number = [&](const QList<PdfOutlineItem> &items) {
            for (const PdfOutlineItem &item : items) {
                order.append({ &item, outlineRoot + 1 + order.size() });
                number(item.children);
            }
        };
        number(outline);
        const auto numberOf = [&](const PdfOutlineItem *item) -> QByteArray {
            for (const auto &[known, n] : order) {
                if (known == item)
                    return QByteArray::number(n) + " 0 R";
            }
            return QByteArray();
        };
        object("<< /Type /Outlines /First " + numberOf(&outline.first()) + " /Last " + numberOf(&outline.last())
            + " /Count " + QByteArray::number(outline.size()) + " >>");
        std::function<void(const QList<PdfOutlineItem> &, const QByteArray &)> write
            = [&](const QList<PdfOutlineItem> &items, const QByteArray &parent) {
                  for (qsizetype i = 0; i < items.size(); ++i) {
                      const PdfOutlineItem &item = items[i];
                      QByteArray body = "<< /Title (" + item.title + ") /Parent " + parent;
                      if (i > 0)
                          body += " /Prev " + numberOf(&items[i - 1]);
                      if (i + 1 < items.size())
                          body += " /Next " + numberOf(&items[i + 1]);
                      if (!item.children.isEmpty())
                          body += " /First " + numberOf(&item.children.first()) + " /Last "
                              + numberOf(&item.children.last()) + " /Count "
                              + QByteArray::number(item.children.size());
                      if (item.page >= 0)
                          body += " /Dest [" + pageRef(item.page) + " /Fit]";
                      object(body + " >>");
                      write(item.children, numberOf(&item));
                  }
              };
        write(outline, QByteArray::number(outlineRoot) + " 0 R");
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

/// The main XML part of a Word document whose body holds the given paragraph XML.
inline QByteArray wordXml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        + body + "</w:body></w:document>";
}

/// Writes a zip archive holding the entries (name, content) to path; false on failure.
inline bool writeZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto &[name, content] : entries) {
        zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        if (!source || zip_file_add(archive, name.constData(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline AtRestKey randomKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

/// A library in `folder` sealed with `key`; `now` gives the clock (the real one when empty).
inline std::unique_ptr<DocumentLibrary> library(const QString &folder, const AtRestKey &key,
    DocumentLibrary::Now now = {}, DocumentSearchLogic::Embedding embedding = {})
{
    return std::make_unique<DocumentLibrary>(DocumentLibrary::Options {
        folder,
        [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
        [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); },
        std::move(now),
        std::move(embedding),
    });
}

} // namespace DocumentFixtures
