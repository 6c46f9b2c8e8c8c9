/*
 * Keeps attached documents as sealed files, one per id, with an in-memory cache of the indexes
 * built from them. A new document is written first, then indexed and cached; a later lookup tries
 * the cache and falls back to reading, opening and decoding the file. The file's modification time
 * carries the last use from one run to the next, and the clean-up deletes by it. The mutex covers
 * just the cache and the clean-up flag, so slow work runs outside it and threads may overlap
 * there.
 */
#include "context/documents/DocumentLibrary.h"

#include "account/AtRestEnvelope.h"
#include "base/PrivateFiles.h"
#include "base/AppPaths.h"
#include "base/json/JsonCoding.h"
#include "context/documents/DocumentsLogging.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>

using namespace Qt::StringLiterals;

namespace {

QString describe(DocumentLibraryError::Kind kind)
{
    switch (kind) {
    case DocumentLibraryError::Kind::invalidFileName:
        return u"The document couldn't be saved because its file name is invalid."_s;
    case DocumentLibraryError::Kind::unknown:
        return u"The document couldn't be saved."_s;
    case DocumentLibraryError::Kind::keyringLocked:
        return u"The document couldn't be saved because the keyring is locked. Unlock your keyring and try again."_s;
    case DocumentLibraryError::Kind::writeFailed:
        return u"The document couldn't be saved on this computer."_s;
    case DocumentLibraryError::Kind::removeFailed:
        return u"The stored documents couldn't be removed."_s;
    }
    return {};
}

} // namespace

DocumentLibraryError::DocumentLibraryError(Kind kind)
    : std::runtime_error(describe(kind).toStdString())
    , m_kind(kind)
{
}

DocumentLibrary::DocumentLibrary(Options options)
    : m_options(std::move(options))
{
    // `now` and `embedding` are called without a check later, so they get defaults here. The other
    // callbacks may stay unset and are tested where used: without `seal` a save throws, without
    // `open` a load gives none, and without `hasKey` the key check is skipped.
    if (!m_options.now)
        m_options.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_options.embedding)
        m_options.embedding = DocumentSearchLogic::noEmbedding();
}

DocumentLibrary &DocumentLibrary::shared()
{
    // Built once, on the first call, and never deleted, so threads still using it while the
    // process exits don't meet a destroyed library.
    static DocumentLibrary *library = [] {
        const QString data = AppPaths::dataDirectory();
        // The values follow the field order of Options. The two empty ones are `now` and
        // `embedding`, which the constructor fills in. An empty data directory gives an empty
        // folder, and then no id has a path.
        return new DocumentLibrary(Options {
            data.isEmpty() ? QString() : QDir(data).filePath(u"documents"_s),
            [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
            [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); },
            {},
            {},
            [] { return atRestKey().has_value(); },
        });
    }();
    return *library;
}

std::optional<QString> DocumentLibrary::filePath(const QString &id) const
{
    // Requiring a UUID keeps separators and ".." out of the file name, so an id can't point
    // outside the folder. Upper-casing makes ids that differ only in case share one file.
    if (m_options.folder.isEmpty() || !JsonCoding::uuidFromText(id))
        return std::nullopt;
    return QDir(m_options.folder).filePath(id.toUpper() + u".doc"_s);
}

std::optional<QUrl> DocumentLibrary::fileURL(const QString &id) const
{
    const std::optional<QString> path = filePath(id);
    if (!path)
        return std::nullopt;
    return QUrl::fromLocalFile(*path);
}

QUrl DocumentLibrary::folderURL() const
{
    return QUrl::fromLocalFile(m_options.folder);
}

DocumentSearchLogic::DocumentInfo DocumentLibrary::add(
    const QString &filename, const QStringList &pages, const QList<DocumentSearchLogic::OutlineEntry> &outline)
{
    StoredDocument stored;
    stored.id = JsonCoding::uuidText(QUuid::createUuid());
    stored.filename = filename;
    stored.pages = pages;
    stored.outline = outline;
    stored.createdAt = m_options.now();
    // Saving comes first: if it throws, no index is built or cached for a document that has no
    // file.
    save(stored);
    auto index = std::make_shared<const DocumentIndex>(stored, m_options.embedding);
    {
        std::lock_guard lock(m_mutex);
        m_indexes.insert(stored.id, index);
    }
    qCInfo(lcDocuments, "Indexed %ld pages into %ld passages.", long(pages.size()), long(index->chunks().size()));
    return index->info();
}

void DocumentLibrary::save(const StoredDocument &stored)
{
    const std::optional<QString> path = filePath(stored.id);
    if (!path)
        throw DocumentLibraryError(DocumentLibraryError::Kind::invalidFileName);
    // Asked before sealing, so that a missing key is reported as a locked keyring and not as the
    // general failure below.
    if (m_options.hasKey && !m_options.hasKey())
        throw DocumentLibraryError(DocumentLibraryError::Kind::keyringLocked);
    const QByteArray json = QJsonDocument(stored.toJson()).toJson(QJsonDocument::Compact);
    const std::optional<QByteArray> sealed = m_options.seal ? m_options.seal(json) : std::nullopt;
    if (!sealed)
        throw DocumentLibraryError(DocumentLibraryError::Kind::unknown);
    if (!PrivateFiles::makeFolder(m_options.folder))
        throw DocumentLibraryError(DocumentLibraryError::Kind::writeFailed);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure at any
    // step leaves an earlier file of this id untouched. Access is restricted before the content is
    // written, so the text never lies in a more widely readable file.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(*sealed) < 0
        || !file.commit()) {
        qCWarning(lcDocuments, "Couldn't save a document: %s", qPrintable(file.errorString()));
        throw DocumentLibraryError(DocumentLibraryError::Kind::writeFailed);
    }
    // Backups have no exclusion mark on this platform; the file stays in the private data folder.
}

std::optional<StoredDocument> DocumentLibrary::load(const QString &id)
{
    const std::optional<QString> path = filePath(id);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll also returns what it got before an error, so the error state has to be checked
    // before the bytes are used.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const std::optional<QByteArray> text = m_options.open ? m_options.open(bytes) : std::nullopt;
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*text);
    if (!document.isObject())
        return std::nullopt;
    std::optional<StoredDocument> stored;
    try {
        stored = StoredDocument::fromJson(document.object());
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
    // The modification time is the last use that the clean-up counts from.
    file.setFileTime(m_options.now(), QFileDevice::FileModificationTime);
    return stored;
}

std::shared_ptr<const DocumentIndex> DocumentLibrary::index(const QString &id)
{
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_indexes.constFind(id); found != m_indexes.cend())
            return *found;
    }
    // Must run before the load, which renews the file's time. If this is the run's first miss and
    // the file was last used 31 days ago, it is deleted here and the load finds nothing.
    pruneOnce();
    const std::optional<StoredDocument> stored = load(id);
    if (!stored)
        return nullptr;
    auto index = std::make_shared<const DocumentIndex>(*stored, m_options.embedding);
    // The lock was free during the build, so two threads may both have built this index. The later
    // insert replaces the earlier one, which lives on through the shared pointers already handed
    // out.
    std::lock_guard lock(m_mutex);
    m_indexes.insert(id, index);
    return index;
}

void DocumentLibrary::pruneOnce()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pruned)
            return;
        // Set before the work starts, so a second thread returns at once, possibly while files are
        // still being removed. A run that finds no folder or fails to remove a file counts as
        // well.
        m_pruned = true;
    }
    if (m_options.folder.isEmpty())
        return;
    // 2,592,000 seconds are 30 × 86,400. At noon on 31 March the cut-off is noon on 1 March, and
    // only files strictly older than that go.
    const QDateTime cutOff = m_options.now().addSecs(-unusedLifetimeSeconds);
    // The listing doesn't filter by name, so any old file in the folder is removed, not just the
    // ".doc" ones. Subfolders are left alone.
    const QFileInfoList items
        = QDir(m_options.folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    qsizetype removed = 0;
    for (const QFileInfo &item : items) {
        const QDateTime modified = item.lastModified();
        if (modified.isValid() && modified < cutOff && QFile::remove(item.absoluteFilePath()))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcDocuments, "Removed %ld documents unused for 30 days.", long(removed));
}

void DocumentLibrary::removeAll()
{
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the folder is touched, so the cached indexes are gone even when the
        // removal below throws.
        m_indexes.clear();
    }
    QDir folder(m_options.folder);
    // The empty check has to come first: QDir takes an empty path as the current directory, which
    // would otherwise be removed with its contents.
    if (m_options.folder.isEmpty() || !folder.exists() || !folder.removeRecursively())
        throw DocumentLibraryError(DocumentLibraryError::Kind::removeFailed);
}
