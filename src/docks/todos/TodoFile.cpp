#include "docks/todos/TodoFile.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/AppPaths.h"
#include "base/PrivateFiles.h"
#include "docks/todos/TodoStore.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>

using namespace Qt::StringLiterals;

TodoFile::TodoFile(QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey)
    : m_path(std::move(path))
    , m_seal(std::move(seal))
    , m_open(std::move(open))
    , m_hasKey(std::move(hasKey))
{
}

std::shared_ptr<TodoFile> TodoFile::application()
{
    return std::make_shared<TodoFile>(AppPaths::dataFile(u"todos.dat"_s),
        [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
        [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); }, [] { return atRestKey().has_value(); });
}

TodoFile::Read TodoFile::load()
{
    m_values.clear();
    m_waitingForKey = false;
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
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
        qCWarning(lcTodos, "Unreadable to-do file set aside as %s.", qPrintable(QFileInfo(aside).fileName()));
        return Read::setAside;
    }
    m_waitingForKey = true;
    return Read::waitingForKey;
}

SealedFile::SaveResult TodoFile::setValue(const QString &name, const QByteArray &value)
{
    return setValues({ { name, value } });
}

SealedFile::SaveResult TodoFile::setValues(const QMap<QString, QByteArray> &values)
{
    if (m_waitingForKey)
        return SealedFile::SaveResult::waitingForKey;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(it.key(), it.value());
    return write();
}

SealedFile::SaveResult TodoFile::remove(const QStringList &names)
{
    if (m_waitingForKey)
        return SealedFile::SaveResult::waitingForKey;
    for (const QString &name : names)
        m_values.remove(name);
    return write();
}

SealedFile::SaveResult TodoFile::write()
{
    if (m_path.isEmpty())
        return SealedFile::SaveResult::skipped;
    if (m_values.isEmpty()) {
        QFile::remove(m_path);
        return SealedFile::SaveResult::saved;
    }
    if (m_hasKey && !m_hasKey()) {
        qCInfo(lcTodos, "Not saving the to-dos yet: waiting for the keyring.");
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
        qCCritical(lcTodos, "Couldn't save the to-dos: they could not be sealed");
        return SealedFile::SaveResult::failed;
    }
    if (!PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath())) {
        qCCritical(lcTodos, "Couldn't save the to-dos: the folder could not be made");
        return SealedFile::SaveResult::failed;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) || file.write(*sealed) != sealed->size()
        || !file.commit()) {
        qCCritical(lcTodos, "Couldn't save the to-dos: %s", qPrintable(file.errorString()));
        file.cancelWriting();
        return SealedFile::SaveResult::failed;
    }
    return SealedFile::SaveResult::saved;
}
