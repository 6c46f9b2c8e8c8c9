#include "account/SealedFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

using namespace Qt::StringLiterals;

SealedFile::SealedFile(QString path, Seal seal, Seal open, const QString &workerName, LogLines log)
    : m_path(std::move(path))
    , m_seal(std::move(seal))
    , m_open(std::move(open))
    , m_log(log)
    , m_executor(std::make_unique<SerialExecutor>(workerName))
{
}

SealedFile::~SealedFile()
{
    m_executor.reset();
}

void SealedFile::loadNow(const Decode &decode)
{
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    if (const std::optional<QString> text = m_open(QString::fromUtf8(bytes)); text && decode(text->toUtf8()))
        return;
    // Keep what does not open (another key may open it) out of the way of the next save.
    const QString aside = m_path + u".unreadable"_s;
    QFile::remove(aside);
    if (QFile::rename(m_path, aside))
        qCWarning(*m_log.category, "Unreadable %s set aside as %s.", m_log.unreadable,
            qPrintable(QFileInfo(aside).fileName()));
}

void SealedFile::saveNow(const Encode &encode, qint64 generation)
{
    if (generation <= m_savedGeneration)
        return;
    m_savedGeneration = generation;
    if (m_path.isEmpty())
        return;
    const std::optional<QByteArray> text = encode();
    if (!text) {
        QFile::remove(m_path);
        return;
    }
    const std::optional<QString> sealed = m_seal(QString::fromUtf8(*text));
    if (!sealed)
        return;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        qCCritical(*m_log.category, "Couldn't save %s: %s", m_log.saving, "the folder could not be made");
        return;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(sealed->toUtf8()) < 0 || !file.commit())
        qCCritical(*m_log.category, "Couldn't save %s: %s", m_log.saving, qPrintable(file.errorString()));
}

QCoro::Task<void> SealedFile::load(Decode decode)
{
    auto job = [this, decode = std::move(decode)] { loadNow(decode); };
    co_await m_executor->run(std::move(job));
}

QCoro::Task<void> SealedFile::save(Encode encode, qint64 generation)
{
    auto job = [this, encode = std::move(encode), generation] { saveNow(encode, generation); };
    co_await m_executor->run(std::move(job));
}
