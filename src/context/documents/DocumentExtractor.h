// Plain text out of the files a user attaches: PDF, Word documents and plain-text formats, page by
// page; and the attachment made of it (whole when short, through the document library when long).
#pragma once

#include "context/documents/AttachedDocument.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <stop_token>

class DocumentLibrary;

namespace DocumentExtractor {

/// Why a file gave no text; `what()` is the sentence the composer shows.
class ExtractionError : public std::runtime_error {
public:
    enum class Kind { unsupportedFormat, cannotOpenFile, emptyDocument, cannotDecodeImage, tookTooLong, neededTooMuchMemory };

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

/// Extraction limits; character counts are user-perceived characters.
inline constexpr qsizetype maxPages = 2000;
inline constexpr qsizetype maxCharacters = 6'000'000;
inline constexpr qsizetype maxOutlineEntries = 40;
inline constexpr qsizetype maxOutlineTitle = 120;
/// A PDF is read in a process of its own (PdfReaderWire.h) with these bounds; past either it is
/// killed and the read fails with tookTooLong or neededTooMuchMemory.
struct ReadBounds {
    std::chrono::milliseconds time { std::chrono::seconds(30) };
    /// The reader's address space, its program and libraries included.
    qint64 memoryBytes = qint64(512) * 1024 * 1024;
};
/// A document travels whole with the message up to this estimate.
inline constexpr qsizetype wholeDocumentTokens = 10'000;
inline constexpr qsizetype projectPages = 5;
inline constexpr qsizetype projectCharacters = 15'000;
/// The most bytes of a Word document's "word/document.xml" that are read.
inline constexpr qsizetype maxWordXmlBytes = 64 * 1024 * 1024;

/// One node of a PDF's outline tree as the reader finds it.
struct OutlineNode {
    QString label;
    /// 0-based index of the destination page; none without a destination page.
    std::optional<int> pageIndex;
    QList<OutlineNode> children;
};

/// The outline entries of the root's children and their children (no deeper), in order, parent
/// before its children: a node with a non-blank label and a destination page within the document's
/// `pageCount` pages; titles trimmed and cut to maxOutlineTitle; at most maxOutlineEntries.
[[nodiscard]] QList<DocumentSearchLogic::OutlineEntry> outlineEntries(
    const QList<OutlineNode> &rootChildren, int pageCount);

/// The text of a Word document's main XML part: the non-blank paragraphs ("w:p", trimmed of spaces
/// and tabs) joined by newlines, with "w:t" text, "w:br" newlines and "w:tab" tabs. A parse error
/// ends the text where it occurred.
[[nodiscard]] QString wordDocumentText(const QByteArray &xml);

/// @brief The same text read as the part's bytes arrive, so that reading can stop at the caps.
///
/// Reads the elements, entities, comments, CDATA sections and processing instructions of the part
/// (element names qualified, as without namespace processing); a start or end tag that does not
/// match, an unknown entity or a stray "<" is a parse error.
class WordTextReader {
public:
    /// Stops taking bytes once the text holds more than `characterLimit` user-perceived characters
    /// (negative: no limit).
    explicit WordTextReader(qsizetype characterLimit = -1);

    /// Reads the next bytes of the part; false once it wants no more: the text passed the limit,
    /// the document ended, or a parse error ended the text.
    bool add(QByteArrayView bytes);
    /// Whether the text passed the limit (the rest of the part was not read).
    [[nodiscard]] bool full() const { return m_full; }
    /// The text: the paragraphs read, and, when the part was cut short (it passed the limit, or
    /// `cutShort`: its bytes ended at a cap), the paragraph under way up to the cut.
    [[nodiscard]] QString text(bool cutShort = false) const;

private:
    enum class State { reading, ended, failed };
    /// Handles one construct at the start of `rest`; false when it needs more bytes.
    bool step(QByteArrayView &rest);
    bool markup(QByteArrayView &rest);
    bool tagMarkup(QByteArrayView &rest);
    void appendText(QByteArrayView bytes);
    void appendCharacter(char16_t c);
    void endParagraph();
    void checkLimit();

    qsizetype m_limit;
    QByteArray m_carry; ///< an unfinished construct, completed by the next bytes
    QStringDecoder m_utf8 { QStringDecoder::Utf8 };
    QByteArray m_open; ///< names of the open elements, each followed by its length (4 bytes)
    QString m_text; ///< finished paragraphs joined by newlines
    qsizetype m_textCharacters = 0;
    QString m_paragraph; ///< the paragraph under way
    qsizetype m_nextCheck = 0; ///< UTF-16 length of the paragraph at which the limit is checked again
    bool m_inText = false;
    bool m_full = false;
    State m_state = State::reading;
};

/// Lower-cased extensions of the files read as images.
[[nodiscard]] const QSet<QString> &imageExtensions();
/// Lower-cased extensions of the files read as plain text.
[[nodiscard]] const QSet<QString> &textExtensions();

/// Synchronous and possibly slow (a PDF up to its bounds): run it off the main thread. Throws
/// ExtractionError, or CancelledError once `stop` is stopped (a PDF's reader is killed at once).
[[nodiscard]] Extraction extract(const QUrl &url, std::stop_token stop = {}, const ReadBounds &bounds = {});
/// An attachment of kind `file`. Throws ExtractionError, CancelledError, or the document library's
/// error when a long document cannot be stored.
[[nodiscard]] AttachedDocument attachment(const QUrl &url, std::stop_token stop = {});
/// The same, storing a long document in the given library.
[[nodiscard]] AttachedDocument attachment(const QUrl &url, DocumentLibrary &library, std::stop_token stop = {});
/// An attachment of kind `file` for a project, never indexed. Throws ExtractionError or
/// CancelledError.
[[nodiscard]] AttachedDocument projectAttachment(const QUrl &url, std::stop_token stop = {});

} // namespace DocumentExtractor
