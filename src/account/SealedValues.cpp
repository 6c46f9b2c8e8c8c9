#include "account/SealedValues.h"

#include "base/PrivateFiles.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

SealedValues::SealedValues(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open,
    SealedFile::LogLines log, SealedFile::HasKey hasKey)
    : m_path(std::move(path))
    , m_seal(std::move(seal))
    , m_open(std::move(open))
    , m_log(log)
    , m_hasKey(std::move(hasKey))
{
}

SealedValues::Read SealedValues::load()
{
    if (m_path.isEmpty())
        return Read::missing;
    m_values.clear();
    m_waitingForKey = false;
    if (!QFileInfo::exists(m_path))
        return Read::missing;
    if (m_hasKey && !m_hasKey()) {
        m_waitingForKey = true;
        return Read::waitingForKey;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // There but not readable: nothing is written over it.
        m_waitingForKey = true;
        return Read::waitingForKey;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const std::optional<QByteArray> text = m_open ? m_open(bytes) : std::nullopt;
    const QJsonDocument document = text ? QJsonDocument::fromJson(*text) : QJsonDocument();
    if (document.isObject()) {
        const QJsonObject values = document.object();
        bool whole = true;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!it.value().isString()) {
                whole = false;
                break;
            }
            m_values.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
        }
        if (whole)
            return Read::loaded;
        m_values.clear();
    }
    const QString aside = SealedFile::asideName(m_path);
    if (QFile::rename(m_path, aside)) {
        if (m_log.category)
            qCWarning(*m_log.category, "Unreadable %s set aside as %s.", m_log.unreadable,
                qPrintable(QFileInfo(aside).fileName()));
        return Read::setAside;
    }
    m_waitingForKey = true;
    return Read::waitingForKey;
}

SealedFile::SaveResult SealedValues::setValue(const QString &name, const QByteArray &value)
{
    return setValues({ { name, value } });
}

SealedFile::SaveResult SealedValues::setValues(const QMap<QString, QByteArray> &values, const QStringList &removed)
{
    if (m_waitingForKey)
        return SealedFile::SaveResult::waitingForKey;
    for (const QString &name : removed)
        m_values.remove(name);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(it.key(), it.value());
    return write();
}

SealedFile::SaveResult SealedValues::remove(const QStringList &names)
{
    return setValues({}, names);
}

SealedFile::SaveResult SealedValues::write()
{
    if (m_path.isEmpty())
        return SealedFile::SaveResult::skipped;
    if (m_values.isEmpty()) {
        QFile::remove(m_path);
        return SealedFile::SaveResult::saved;
    }
    if (m_hasKey && !m_hasKey()) {
        if (m_log.category)
            qCInfo(*m_log.category, "Not saving %s yet: waiting for the keyring.", m_log.saving);
        return SealedFile::SaveResult::waitingForKey;
    }
    QJsonObject values;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        values.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    const std::optional<QByteArray> sealed
        = m_seal ? m_seal(QJsonDocument(values).toJson(QJsonDocument::Compact)) : std::nullopt;
    if (!sealed) {
        if (m_hasKey && !m_hasKey())
            return SealedFile::SaveResult::waitingForKey;
        if (m_log.category)
            qCCritical(*m_log.category, "Couldn't save %s: they could not be sealed", m_log.saving);
        return SealedFile::SaveResult::failed;
    }
    if (!PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath())) {
        if (m_log.category)
            qCCritical(*m_log.category, "Couldn't save %s: the folder could not be made", m_log.saving);
        return SealedFile::SaveResult::failed;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(*sealed) != sealed->size()
        || !file.commit()) {
        if (m_log.category)
            qCCritical(*m_log.category, "Couldn't save %s: %s", m_log.saving, qPrintable(file.errorString()));
        file.cancelWriting();
        return SealedFile::SaveResult::failed;
    }
    return SealedFile::SaveResult::saved;
}
