// Files attached from the composer: the five-item limit, the loading count that reserves room for
// files still being read, the read itself off the main thread and its result on the main thread.
#include "conversation/SpotlightViewModel.h"

#include "context/documents/DocumentExtractor.h"
#include "models/InlineImage.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <chrono>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

/// Items per message, files still loading included.
constexpr qsizetype fileLimit = 5;

using ReadResult = std::variant<AttachedDocument, QString>;

AttachedDocument imageAttachment(const QUrl &url)
{
    using Error = DocumentExtractor::ExtractionError;
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Error::Kind::cannotOpenFile);
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(Error::Kind::cannotOpenFile);
    auto image = inlineImageFromData(data);
    if (!image)
        throw Error(Error::Kind::cannotDecodeImage);
    AttachedDocument document;
    document.filename = url.fileName();
    document.kind = AttachedDocument::Kind::image;
    document.image = std::move(image);
    return document;
}

/// Runs on a worker thread: the document, or the sentence the composer shows instead (none is
/// shown once `stop` is stopped).
ReadResult readAttachment(const QUrl &url, std::stop_token stop)
{
    try {
        const QString extension = QFileInfo(url.fileName()).suffix().toLower();
        if (DocumentExtractor::imageExtensions().contains(extension))
            return imageAttachment(url);
        return DocumentExtractor::attachment(url, std::move(stop));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        using Error = DocumentExtractor::ExtractionError;
        return QString::fromUtf8(Error(Error::Kind::cannotOpenFile).what());
    }
}

} // namespace

bool SpotlightViewModel::canAttachMoreDocuments() const
{
    return m_attachedDocuments.size() + m_loadingDocumentCount < fileLimit;
}

void SpotlightViewModel::attachFiles(const QUrl &url)
{
    if (!canAttachMoreDocuments()) {
        setDocumentError(u"You can attach up to "_s + QString::number(fileLimit) + u" files per message."_s);
        return;
    }
    setLoadingDocumentCount(m_loadingDocumentCount + 1);
    setDocumentError(QString());
    QPointer<SpotlightViewModel> self(this);
    m_documentLoadTasks.track(TaskHandle::start([self, url](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->loadAttachment(url, std::move(stop));
    }));
}

QCoro::Task<void> SpotlightViewModel::loadAttachment(QUrl url, std::stop_token stop)
{
    QPointer<SpotlightViewModel> self(this);
    auto reading = QtConcurrent::run([url, stop] { return readAttachment(url, stop); });
    // Published from the event loop, never inside attachFiles, even when the read ends at once.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    ReadResult result = co_await reading;
    if (!self || stop.stop_requested())
        co_return;
    if (auto *document = std::get_if<AttachedDocument>(&result))
        documentLoaded(std::move(*document));
    else
        documentLoadFailed(std::get<QString>(result));
}

void SpotlightViewModel::documentLoaded(AttachedDocument document)
{
    setLoadingDocumentCount(m_loadingDocumentCount - 1);
    // A file that finishes after the list filled up is dropped without a word.
    if (m_attachedDocuments.size() >= fileLimit)
        return;
    appendAttachedDocument(std::move(document));
}

void SpotlightViewModel::documentLoadFailed(const QString &description)
{
    setLoadingDocumentCount(m_loadingDocumentCount - 1);
    setDocumentError(description);
}

void SpotlightViewModel::setLoadingDocumentCount(int count)
{
    count = std::max(count, 0);
    if (count == m_loadingDocumentCount)
        return;
    m_loadingDocumentCount = count;
    Q_EMIT loadingDocumentCountChanged();
}

void SpotlightViewModel::cancelDocumentReads()
{
    m_documentLoadTasks.cancelAll();
    setLoadingDocumentCount(0);
}

void SpotlightViewModel::cancelAttachmentReads()
{
    // Screen-picker reads too: what they bring belongs to the conversation that was left.
    m_documentLoadTasks.cancelAll();
    m_captureTasks.cancelAll();
    setLoadingDocumentCount(0);
}

void SpotlightViewModel::appendAttachedDocument(AttachedDocument document)
{
    auto documents = m_attachedDocuments;
    documents.append(std::move(document));
    setAttachedDocuments(std::move(documents));
}

void SpotlightViewModel::setDocumentError(const QString &error)
{
    if (error == m_documentError)
        return;
    m_documentError = error;
    Q_EMIT documentErrorChanged();
}

void SpotlightViewModel::removeAttachedDocument(const QUuid &id)
{
    auto documents = m_attachedDocuments;
    documents.removeIf([&id](const AttachedDocument &document) { return document.id == id; });
    setAttachedDocuments(std::move(documents));
}
