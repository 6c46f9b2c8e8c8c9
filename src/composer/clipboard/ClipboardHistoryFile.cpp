#include "composer/clipboard/ClipboardHistoryFile.h"

#include "account/AtRestEnvelope.h"
#include "base/AppPaths.h"
#include "composer/clipboard/ClipboardHistory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

using namespace Qt::StringLiterals;

ClipboardHistoryFile::ClipboardHistoryFile(QString path, Seal seal, Seal open)
    : m_path(std::move(path))
    , m_seal(std::move(seal))
    , m_open(std::move(open))
    , m_executor(std::make_unique<SerialExecutor>(u"ClipboardHistoryFile"_s))
{
}

ClipboardHistoryFile::~ClipboardHistoryFile()
{
    m_executor.reset();
}

std::shared_ptr<ClipboardHistoryFile> ClipboardHistoryFile::standard()
{
    return std::make_shared<ClipboardHistoryFile>(
        AppPaths::dataFile(fileName), [](const QString &text) { return AtRestEnvelope::seal(text); },
        [](const QString &text) { return AtRestEnvelope::open(text); });
}

QList<ClipboardEntry> ClipboardHistoryFile::loadNow()
{
    if (m_path.isEmpty())
        return {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    std::optional<QList<ClipboardEntry>> entries;
    if (const std::optional<QString> text = m_open(QString::fromUtf8(bytes)))
        entries = ClipboardEntry::decodeList(text->toUtf8());
    if (entries)
        return *entries;
    const QString aside = m_path + u".unreadable"_s;
    QFile::remove(aside);
    if (QFile::rename(m_path, aside))
        qCWarning(
            lcClipboard, "Unreadable clipboard history set aside as %s.", qPrintable(QFileInfo(aside).fileName()));
    return {};
}

void ClipboardHistoryFile::saveNow(const QList<ClipboardEntry> &entries, qint64 generation)
{
    if (generation <= m_savedGeneration)
        return;
    m_savedGeneration = generation;
    if (m_path.isEmpty())
        return;
    if (entries.isEmpty()) {
        QFile::remove(m_path);
        return;
    }
    const std::optional<QString> sealed = m_seal(QString::fromUtf8(ClipboardEntry::encodeList(entries)));
    if (!sealed)
        return;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        qCCritical(lcClipboard, "Couldn't save clipboard history: %s", "the folder could not be made");
        return;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(sealed->toUtf8()) < 0 || !file.commit())
        qCCritical(lcClipboard, "Couldn't save clipboard history: %s", qPrintable(file.errorString()));
}

QCoro::Task<QList<ClipboardEntry>> ClipboardHistoryFile::load()
{
    auto job = [this] { return loadNow(); };
    co_return co_await m_executor->run(std::move(job));
}

QCoro::Task<void> ClipboardHistoryFile::save(QList<ClipboardEntry> entries, qint64 generation)
{
    auto job = [this, entries = std::move(entries), generation] { saveNow(entries, generation); };
    co_await m_executor->run(std::move(job));
}
