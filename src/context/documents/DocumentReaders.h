// The readers behind the extraction: PDF pages and outline, and a Word document's main XML part.
#pragma once

#include "context/documents/DocumentExtractor.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace DocumentReaders {

struct PdfText {
    /// The first maxPages pages; a page without text is an empty string.
    QStringList pages;
    QList<DocumentExtractor::OutlineNode> outline;
    /// The document's page count, also beyond the pages read.
    int pageCount = 0;
};

/// None when the file does not open as a PDF.
[[nodiscard]] std::optional<PdfText> readPdf(const QString &path);

struct WordXml {
    QByteArray xml;
    /// The part was longer than maxWordXmlBytes and only that much was read.
    bool cut = false;
};

/// "word/document.xml" of the archive; none when the archive or the part cannot be read.
[[nodiscard]] std::optional<WordXml> readWordXml(const QString &path);

} // namespace DocumentReaders
