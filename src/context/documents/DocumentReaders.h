// The readers behind the extraction: PDF pages and outline, and a Word document's main XML part.
#pragma once

#include "context/documents/DocumentExtractor.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace DocumentReaders {

struct PdfText {
    /// The first maxPages pages, and none after the one whose text passes maxCharacters in all; a
    /// page without text is an empty string.
    QStringList pages;
    QList<DocumentExtractor::OutlineNode> outline;
    /// The document's page count, also beyond the pages read.
    int pageCount = 0;
};

/// Read by the PDF reader program within `bounds` (see PdfReaderWire.h). None when the file does not
/// open as a PDF or the reader fails; throws ExtractionError past a bound, CancelledError once
/// `stop` is stopped.
[[nodiscard]] std::optional<PdfText> readPdf(
    const QString &path, std::stop_token stop = {}, const DocumentExtractor::ReadBounds &bounds = {});

struct WordText {
    /// DocumentExtractor::wordDocumentText of the part, as far as it was read.
    QString text;
    /// Reading stopped before the part's end: at maxWordXmlBytes, or once the text held more
    /// characters than the extraction keeps (the paragraph under way is kept up to there).
    bool cut = false;
};

/// The text of "word/document.xml" of the archive, read piece by piece and no further than the
/// caps; none when the archive or the part cannot be read or the part is empty.
[[nodiscard]] std::optional<WordText> readWordText(const QString &path);

} // namespace DocumentReaders
