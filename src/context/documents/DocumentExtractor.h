// Plain text out of the files a user attaches: PDF, Word documents and plain-text formats, page by
// page; and the attachment made of it (whole when short, through the document library when long).
#pragma once

#include "context/documents/AttachedDocument.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <stdexcept>

namespace DocumentExtractor {

/// Why a file gave no text; `what()` is the sentence the composer shows.
class ExtractionError : public std::runtime_error {
public:
    enum class Kind { unsupportedFormat, cannotOpenFile, emptyDocument, cannotDecodeImage };

    /// `extension` is used by `unsupportedFormat` only (lower-cased).
    explicit ExtractionError(Kind kind, const QString &extension = QString());
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

/// What one extraction yields.
struct Extraction {
    /// Page 1 first; an empty page keeps its place.
    QStringList pages;
    /// Empty except for PDF.
    QList<DocumentSearchLogic::OutlineEntry> outline;
    bool truncated = false;
};

/// Lower-cased extensions of the files read as images.
[[nodiscard]] const QSet<QString> &imageExtensions();
/// Lower-cased extensions of the files read as plain text.
[[nodiscard]] const QSet<QString> &textExtensions();

/// Synchronous and possibly slow: run it off the main thread. Throws ExtractionError.
[[nodiscard]] Extraction extract(const QUrl &url);
/// An attachment of kind `file`. Throws ExtractionError, or the document library's error when a long
/// document cannot be stored.
[[nodiscard]] AttachedDocument attachment(const QUrl &url);
/// An attachment of kind `file` for a project, never indexed. Throws ExtractionError.
[[nodiscard]] AttachedDocument projectAttachment(const QUrl &url);

} // namespace DocumentExtractor
