/*
 * Backs a settings row that downloads, reports on and deletes the word-vector files. download()
 * starts fetchForRow, whose progress comes back through a lambda and whose end comes back through
 * finishDownload(); m_installing spans that time and blocks a second download or a removal.
 * Whether the files are installed is asked of the record at m_recordPath rather than kept in a
 * member, and state changes are announced through the one changed() signal.
 */
#include "WordVectorsRow.h"

#include "base/Endpoints.h"
#include "models/local/ModelHubCache.h"
#include "models/local/WordVectorFiles.h"
#include "settings/SettingsTexts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

/// Fetches the files and tells the row how it went: a failure keeps its sentence for the row.
QCoro::Task<void> fetchForRow(QPointer<WordVectorsRow> row, QUrl hub, QString cacheRoot, QString recordPath,
    ModelHubClient::Progress progress, std::stop_token token)
{
    QString failure;
    try {
        auto fetching = WordVectorFiles::fetch(hub, ModelHubCache(cacheRoot), recordPath, std::move(progress), token);
        co_await fetching;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The row can be destroyed while the fetch is suspended; the QPointer is null by then and the
    // result is dropped.
    if (row)
        row->finishDownload(failure);
}

} // namespace

WordVectorsRow::WordVectorsRow(QObject *parent)
    : QObject(parent)
    , m_hub(Endpoints::shared().modelHub)
    , m_cacheRoot(ModelHubCache::defaultRoot())
    , m_recordPath(WordVectorFiles::defaultRecordPath())
{
}

WordVectorsRow::~WordVectorsRow()
{
    // Asks a running fetch to stop; the coroutine holds its own copies of the locations and the
    // token, so it does not need the row while it winds down.
    if (m_stop)
        m_stop->request_stop();
}

void WordVectorsRow::setLocations(QUrl hub, QString cacheRoot, QString recordPath)
{
    // A running download keeps the locations it was started with; the new ones count from the next
    // download().
    m_hub = std::move(hub);
    m_cacheRoot = std::move(cacheRoot);
    m_recordPath = std::move(recordPath);
    Q_EMIT changed();
}

bool WordVectorsRow::installed() const
{
    return WordVectorFiles::readRecord(m_recordPath).has_value();
}

QString WordVectorsRow::installState() const
{
    if (m_installing)
        return u"installing"_s;
    return m_failure.isEmpty() ? u"idle"_s : u"failed"_s;
}

QString WordVectorsRow::percent() const
{
    return OnDeviceModels::percentText(m_fraction);
}

QString WordVectorsRow::description() const
{
    return descriptionText(installed(), m_failure);
}

QString WordVectorsRow::descriptionText(bool installed, const QString &failure)
{
    if (!failure.isEmpty())
        return failure;
    if (installed)
        return u"Vault recall also matches notes by meaning. Changes take effect from the next launch."_s;
    // Whole megabytes, rounded down: 12,900,000 bytes would read as 12 MB.
    const int megabytes = int(WordVectorFiles::downloadBytes / 1'000'000);
    return u"Lets vault recall match notes by meaning, not only by their words. About %1 MB, fetched once "_s
           u"from the model hub."_s.arg(megabytes);
}

void WordVectorsRow::download()
{
    if (m_installing)
        return;
    m_installing = true;
    m_fraction = 0;
    m_failure.clear();
    m_stop = std::make_shared<std::stop_source>();
    Q_EMIT changed();
    QPointer<WordVectorsRow> self(this);
    ModelHubClient::Progress progress = [self](double fraction) {
        // Runs on the application object's thread, so the row is touched there whichever thread
        // reports. Both checks happen at delivery: the row may be gone, or finishDownload() may
        // already have ended the download.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, fraction] {
            if (self && self->m_installing) {
                self->m_fraction = fraction;
                Q_EMIT self->changed();
            }
        });
    };
    QCoro::connect(fetchForRow(self, m_hub, m_cacheRoot, m_recordPath, std::move(progress), m_stop->get_token()), this,
        [] {});
}

void WordVectorsRow::finishDownload(const QString &failure)
{
    m_installing = false;
    m_failure = failure.isEmpty() ? QString() : u"The word vectors could not be fetched: "_s + failure;
    Q_EMIT changed();
}

void WordVectorsRow::remove()
{
    if (m_installing)
        return;
    // installed() looks only at the record, so once it is gone the row makes its offer again,
    // whatever becomes of the folder.
    QFile::remove(m_recordPath);
    QDir(ModelHubCache(m_cacheRoot).repositoryFolder(WordVectorFiles::repository)).removeRecursively();
    m_failure.clear();
    Q_EMIT changed();
}
