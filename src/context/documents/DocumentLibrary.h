// The long documents users attached: one sealed file per document and a cache of their indexes.
#pragma once

#include "context/documents/AttachedDocument.h"
#include "context/documents/DocumentIndex.h"
#include "context/documents/DocumentToolLogic.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

/// Why the library could not store or remove documents; `what()` is the sentence the user sees.
class DocumentLibraryError : public std::runtime_error {
public:
    enum class Kind {
        /// The id has no file (it is not a UUID, or there is no data folder).
        invalidFileName,
        /// The document could not be sealed.
        unknown,
        /// The keyring gave no key to seal it with (locked or absent).
        keyringLocked,
        /// The folder could not be made or the file could not be written.
        writeFailed,
        /// The documents folder could not be removed (also when it does not exist).
        removeFailed,
    };

    explicit DocumentLibraryError(Kind kind);
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

/// @brief Stores long documents as "<ID>.doc" files holding the at-rest envelope of their JSON, and
/// keeps the indexes built in this run. Usable from any thread: a lock guards only the cache and
/// the clean-up flag and is never held during file work or index building.
///
/// A file's modification time records its last use; the first index miss of a run removes the
/// files unused for 30 days.
class DocumentLibrary {
public:
    using Seal = std::function<std::optional<QByteArray>(QByteArrayView)>;
    using Now = std::function<QDateTime()>;

    static constexpr qint64 unusedLifetimeSeconds = 2'592'000;

    struct Options {
        /// The documents folder; empty: no document has a file.
        QString folder;
        /// Text to envelope and back; `open` takes text without the envelope prefix as itself.
        Seal seal;
        Seal open;
        Now now;
        DocumentSearchLogic::Embedding embedding;
        /// Whether the key is there now; unset: always.
        std::function<bool()> hasKey;
    };

    explicit DocumentLibrary(Options options);
    DocumentLibrary(const DocumentLibrary &) = delete;
    DocumentLibrary &operator=(const DocumentLibrary &) = delete;

    /// The process-wide library: "documents" in the data folder, sealed with the at-rest key.
    [[nodiscard]] static DocumentLibrary &shared();

    /// Stores the document under a new id and indexes it. Throws DocumentLibraryError; on failure
    /// nothing is cached.
    DocumentSearchLogic::DocumentInfo add(
        const QString &filename, const QStringList &pages, const QList<DocumentSearchLogic::OutlineEntry> &outline);

    /// The cached index, else one built from the stored file, else none.
    [[nodiscard]] std::shared_ptr<const DocumentIndex> index(const QString &id);

    /// Writes the sealed file atomically. Throws DocumentLibraryError.
    void save(const StoredDocument &stored);
    /// The stored document, marking it used; none when it is missing, does not open or does not decode.
    [[nodiscard]] std::optional<StoredDocument> load(const QString &id);
    /// The file of an id: none unless the id is a UUID text.
    [[nodiscard]] std::optional<QUrl> fileURL(const QString &id) const;
    [[nodiscard]] QUrl folderURL() const;

    /// Removes the files unused for 30 days; only the first call of the library's life does anything.
    void pruneOnce();
    /// Empties the cache and removes the folder with everything in it. Throws DocumentLibraryError,
    /// also when the folder does not exist.
    void removeAll();

    /// The excerpt block of a message over the conversation's long documents (already redacted);
    /// the fresh ones, attached with this message, also show their contents and, when nothing of
    /// them matched, their opening passages. None when nothing is to be shown.
    [[nodiscard]] std::optional<QString> passagesBlock(
        const QString &query, const QStringList &documentIDs, const QSet<QString> &freshDocumentIDs);
    /// Runs one document tool over the conversation's long documents; never throws.
    [[nodiscard]] DocumentToolLogic::Answer runTool(
        DocumentToolLogic::Tool tool, const QJsonObject &input, const QStringList &documentIDs);

private:
    [[nodiscard]] std::optional<QString> filePath(const QString &id) const;

    Options m_options;
    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<const DocumentIndex>> m_indexes;
    bool m_pruned = false;
};
