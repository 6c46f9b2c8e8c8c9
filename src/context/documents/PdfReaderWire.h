// The PDF library runs in a small program of our own (quorvel-pdf-reader, beside the application's
// libraries), one process per read: the library can neither be interrupted inside a page nor kept
// from allocating without end, so the reader's process is what gets a time and memory bound (and is
// killed at the bound or on a cancel). Linked into the application, the library and the ones under
// it would also be loaded by every start. This is what both sides agree on.
#pragma once

#include "context/documents/DocumentReaders.h"

#include <QtCore/QDataStream>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace PdfReaderWire {

inline constexpr char programName[] = "quorvel-pdf-reader";

/// The program's arguments: the file's path, the most pages read, the most user-perceived
/// characters after which no further page is read.
///
/// Its exit codes; any other end (a signal, a crash) is a read that failed.
enum Exit : int { done = 0, notAPdf = 1, usage = 2, outOfMemory = 3 };

/// What it writes on its standard output once it has read the file: `magic`, the page count, the
/// pages read and the outline's first two levels (each node: label, destination page index or -1,
/// children).
inline constexpr quint32 magic = 0x51504446; // "QPDF"
inline constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;

inline void writeNodes(QDataStream &out, const QList<DocumentExtractor::OutlineNode> &nodes)
{
    out << qint32(nodes.size());
    for (const DocumentExtractor::OutlineNode &node : nodes) {
        out << node.label << qint32(node.pageIndex.value_or(-1));
        writeNodes(out, node.children);
    }
}

/// None when the nodes are not whole (`depth` bounds the nesting read).
inline bool readNodes(QDataStream &in, QList<DocumentExtractor::OutlineNode> &nodes, int depth = 2)
{
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || (depth <= 0 && count > 0))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        DocumentExtractor::OutlineNode node;
        qint32 page = -1;
        in >> node.label >> page;
        if (page >= 0)
            node.pageIndex = page;
        if (!readNodes(in, node.children, depth - 1))
            return false;
        nodes.append(std::move(node));
    }
    return in.status() == QDataStream::Ok;
}

inline void write(QDataStream &out, const DocumentReaders::PdfText &text)
{
    out.setVersion(streamVersion);
    out << magic << qint32(text.pageCount) << text.pages;
    writeNodes(out, text.outline);
}

/// None when the bytes are not one whole answer.
inline std::optional<DocumentReaders::PdfText> read(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint32 mark = 0;
    qint32 pageCount = 0;
    DocumentReaders::PdfText text;
    in >> mark >> pageCount >> text.pages;
    if (in.status() != QDataStream::Ok || mark != magic || pageCount < 0 || !readNodes(in, text.outline))
        return std::nullopt;
    text.pageCount = pageCount;
    return text;
}

} // namespace PdfReaderWire
