#include "composer/stores/ComposerRecordList.h"

#include "base/settings/Settings.h"

#include <QJsonDocument>
#include <QJsonParseError>

Q_LOGGING_CATEGORY(lcComposerStores, "tamsorvell.pravel.ComposerStores")

ComposerRecordList::ComposerRecordList(Settings &settings, QString key)
    : m_settings(&settings)
    , m_key(std::move(key))
{
}

std::optional<QJsonArray> ComposerRecordList::storedArray()
{
    const QVariant stored = m_settings->storedValue(m_key);
    if (!stored.isValid())
        return std::nullopt;
    const std::optional<QByteArray> bytes = Settings::convert<QByteArray>(stored);
    QJsonParseError error {};
    const QJsonDocument document = bytes ? QJsonDocument::fromJson(*bytes, &error) : QJsonDocument();
    if (!bytes || error.error != QJsonParseError::NoError || !document.isArray()) {
        keepUnreadable();
        return std::nullopt;
    }
    return document.array();
}

void ComposerRecordList::keepUnreadable()
{
    m_unreadable = m_settings->storedValue(m_key);
    qCWarning(lcComposerStores) << "The stored list" << m_key << "could not be read; it is kept as" << asideKey();
}

void ComposerRecordList::write(const QJsonArray &array)
{
    if (m_unreadable.isValid()) {
        m_settings->setStoredValue(asideKey(), m_unreadable);
        m_unreadable = QVariant();
    }
    m_settings->setStoredValue(m_key, QJsonDocument(array).toJson(QJsonDocument::Compact));
}
