#include "account/SealedFile.h"

#include "base/PrivateFiles.h"
#include "base/async/PendingSaves.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

using namespace Qt::StringLiterals;

SealedFile::SealedFile(
    QString path, SealBytes seal, SealBytes open, const QString &workerName, LogLines log, HasKey hasKey)
    : m_path(std::move(path))
    , m_seal(std::move(seal))
    , m_open(std::move(open))
    , m_log(log)
    , m_hasKey(std::move(hasKey))
    , m_executor(std::make_unique<SerialExecutor>(workerName, SerialExecutor::AtDestruction::runQueued))
{
}

SealedFile::~SealedFile()
{
    // The saves still queued are written before the worker ends: nothing asked for is dropped.
    m_executor.reset();
}

QString SealedFile::asideName(const QString &path)
{
    const QString stem = path % u".unreadable-"_s % QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem % u'-' % QString::number(n);
    return name;
}

SealedFile::LoadResult SealedFile::loadNow(const Decode &decode)
{
    if (m_path.isEmpty() || !QFileInfo::exists(m_path)) {
        m_unreadForWantOfKey = false;
        m_unopenable = false;
        return LoadResult::missing;
    }
    // No key is not a bad file: the keyring may only be locked. Leave the file for a later load.
    if (!keyIsThere()) {
        m_unreadForWantOfKey = true;
        return LoadResult::waitingForKey;
    }
    // A file that is there but does not read (no permission, a disk error) may hold everything:
    // nothing is decoded and nothing is written over it until a later load reads it.
    QFile file(m_path);
    std::optional<QByteArray> bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            bytes.reset();
        file.close();
    }
    if (!bytes) {
        if (!std::exchange(m_unopenable, true))
            qCCritical(*m_log.category, "The %s file can't be read (%s); it is left as it is and nothing is saved over it.",
                m_log.unreadable, qPrintable(file.errorString()));
        m_unreadForWantOfKey = true;
        return LoadResult::waitingForKey;
    }
    m_unopenable = false;
    m_unreadForWantOfKey = false;
    if (const std::optional<QByteArray> text = m_open(*bytes); text && decode(*text))
        return LoadResult::loaded;
    // Keep what does not open (another key may open it) out of the way of the next save; copies
    // set aside earlier keep their own names.
    const QString aside = asideName(m_path);
    if (QFile::rename(m_path, aside)) {
        qCWarning(*m_log.category, "Unreadable %s set aside as %s.", m_log.unreadable,
            qPrintable(QFileInfo(aside).fileName()));
        return LoadResult::setAside;
    }
    // It could not be moved: refuse saves rather than write over it.
    qCCritical(*m_log.category, "Unreadable %s could not be set aside; it is left as it is.", m_log.unreadable);
    m_unreadForWantOfKey = true;
    return LoadResult::waitingForKey;
}

SealedFile::SaveResult SealedFile::saveNow(const Encode &encode, qint64 generation)
{
    if (generation <= m_savedGeneration)
        return SaveResult::skipped;
    if (m_path.isEmpty()) {
        m_savedGeneration = generation;
        return SaveResult::skipped;
    }
    // Writing now would replace a file whose contents were never read.
    if (m_unopenable)
        return SaveResult::failed; // said once, when the load found it
    if (m_unreadForWantOfKey || !keyIsThere()) {
        qCInfo(*m_log.category, "Not saving %s yet: waiting for the keyring.", m_log.saving);
        return SaveResult::waitingForKey;
    }
    m_savedGeneration = generation;
    const std::optional<QByteArray> text = encode();
    if (!text) {
        QFile::remove(m_path);
        return SaveResult::saved;
    }
    const std::optional<QByteArray> sealed = m_seal(*text);
    if (!sealed) {
        qCCritical(*m_log.category, "Couldn't save %s: %s", m_log.saving, "it could not be sealed");
        return SaveResult::failed;
    }
    if (!PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath())) {
        qCCritical(*m_log.category, "Couldn't save %s: %s", m_log.saving, "the folder could not be made");
        return SaveResult::failed;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(*sealed) < 0
        || !file.commit()) {
        qCCritical(*m_log.category, "Couldn't save %s: %s", m_log.saving, qPrintable(file.errorString()));
        return SaveResult::failed;
    }
    return SaveResult::saved;
}

QCoro::Task<SealedFile::LoadResult> SealedFile::load(Decode decode)
{
    // Saves that wait for this read count it as under way (quitting waits for both).
    const PendingSaves::Scope underWay;
    auto job = [this, decode = std::move(decode)] { return loadNow(decode); };
    co_return co_await m_executor->run(std::move(job));
}

QCoro::Task<SealedFile::SaveResult> SealedFile::save(Encode encode, qint64 generation)
{
    const PendingSaves::Scope underWay;
    auto job = [this, encode = std::move(encode), generation] { return saveNow(encode, generation); };
    co_return co_await m_executor->run(std::move(job));
}
