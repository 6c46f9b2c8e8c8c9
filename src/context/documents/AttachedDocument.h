// The records attached documents share: the attachment itself, the document-search records and the
// stored form of a long document.
#pragma once

#include "models/ConversationMessage.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace DocumentSearchLogic {

/// One heading of a document's outline.
struct OutlineEntry {
    QString title;
    /// 1-based page number.
    int page = 1;

    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when a key is missing or of the wrong type.
    [[nodiscard]] static OutlineEntry fromJson(const QJsonObject &object);
    friend bool operator==(const OutlineEntry &, const OutlineEntry &) = default;
};

/// A long document kept in the document library.
struct DocumentInfo {
    /// The library id.
    QString id;
    QString filename;
    int pageCount = 0;
    friend bool operator==(const DocumentInfo &, const DocumentInfo &) = default;
};

/// The note that stands in a message for an indexed document, with the marker a stored
/// conversation is scanned for.
[[nodiscard]] QString indexedDocumentNote(const DocumentInfo &info);

/// The document ids of every marker in the texts, upper-cased, each once, in order of first
/// appearance.
[[nodiscard]] QStringList indexedDocumentIDs(const QStringList &texts);

} // namespace DocumentSearchLogic

/// @brief One item attached to the next message, copied freely.
struct AttachedDocument {
    /// What was attached.
    enum class Kind {
        /// A file read by the text extraction.
        file,
        /// Clipboard text: trimmed, never indexed, never truncated.
        pasted,
        /// Text read from a screen or window chosen in the screen picker.
        screen,
        /// An image file or a pasted image: `text` empty, `image` set.
        image,
    };

    QUuid id = QUuid::createUuid();
    /// The file's last path component; "Pasted from clipboard" or "Pasted image" for pastes.
    QString filename;
    /// The text that travels with the message; empty for an indexed document and for an image.
    QString text;
    /// Some of the source was left out.
    bool truncated = false;
    /// Set only for a long document kept in the document library.
    std::optional<DocumentSearchLogic::DocumentInfo> indexed;
    Kind kind = Kind::file;
    /// Set only for kind `image`.
    std::optional<AnthropicClient::InlineImage> image;

    friend bool operator==(const AttachedDocument &, const AttachedDocument &) = default;
};

/// @brief A long document as the document library stores it, one sealed file per document.
struct StoredDocument {
    /// The library id: a UUID in its upper-case text form.
    QString id;
    QString filename;
    /// The extracted pages, page 1 first.
    QStringList pages;
    QList<DocumentSearchLogic::OutlineEntry> outline;
    /// When the document was attached; kept for the record.
    QDateTime createdAt;

    /// Keys "id", "filename", "pages", "outline", "createdAt" (seconds since 1 January 2001 UTC).
    [[nodiscard]] QJsonObject toJson() const;
    /// Every key is required; throws JsonDecodeError when one is missing or of the wrong type.
    [[nodiscard]] static StoredDocument fromJson(const QJsonObject &object);

    friend bool operator==(const StoredDocument &, const StoredDocument &) = default;
};
