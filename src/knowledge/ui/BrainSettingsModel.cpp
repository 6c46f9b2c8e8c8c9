#include "BrainSettingsModel.h"

#include "knowledge/brain/BrainStore.h"
#include "knowledge/brain/BrainTextSupport.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QVariantMap>

using namespace Qt::StringLiterals;

BrainSettingsModel::BrainSettingsModel(QObject *parent)
    : QObject(parent)
{
    attach(BrainStore::shared());
}

BrainSettingsModel::BrainSettingsModel(BrainStore &store, QObject *parent)
    : QObject(parent)
{
    attach(store);
}

void BrainSettingsModel::attach(BrainStore &store)
{
    m_store = &store;
    connect(&store, &BrainStore::snapshotChanged, this, &BrainSettingsModel::changed);
    connect(&store, &BrainStore::loadedChanged, this, &BrainSettingsModel::changed);
    if (!store.isLoaded())
        QCoro::connect(store.load(), this, [] {});
}

bool BrainSettingsModel::isEnabled() const
{
    return BrainStore::isEnabled();
}

void BrainSettingsModel::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    Settings::shared().setValue(SettingsKeys::secondBrainEnabled, enabled);
    Q_EMIT changed();
}

QString BrainSettingsModel::subtitle() const
{
    if (!isEnabled())
        return u"Off"_s;
    if (!m_store || m_store->snapshot().entities.isEmpty())
        return u"Built inside Quorvel — no Obsidian needed"_s;
    return BrainText::counted(m_store->snapshot().entities.size(), u"thing"_s) + u" · "_s
        + BrainText::counted(m_store->snapshot().episodes.size(), u"moment"_s);
}

bool BrainSettingsModel::showsClear() const
{
    return isEnabled() && m_store && !m_store->snapshot().isEmpty();
}

bool BrainSettingsModel::showsEmptyState() const
{
    return isEnabled() && (!m_store || m_store->snapshot().entities.isEmpty());
}

QVariantList BrainSettingsModel::things() const
{
    QVariantList rows;
    if (!m_store)
        return rows;
    const BrainLogic::Date now = BrainLogic::Date::now();
    const BrainLogic::MemoryTexts texts = m_store->memoryTexts();
    for (const BrainLogic::Entity &thing : m_store->overview(now).things) {
        QStringList facts { BrainText::counted(thing.factKeys.size(), u"fact"_s) };
        if (!thing.mentions.isEmpty()) {
            const BrainLogic::Date latest = *std::max_element(thing.mentions.cbegin(), thing.mentions.cend());
            facts.append(BrainText::counted(thing.mentions.size(), u"mention"_s) + u", last "_s
                + BrainLogic::relativeAge(latest, now));
        }
        if (thing.digestSource == BrainLogic::DigestSource::model)
            facts.append(u"consolidated"_s);
        rows.append(QVariantMap {
            { u"id"_s, thing.id },
            { u"name"_s, thing.name },
            { u"kind"_s, BrainLogic::kindName(thing.kind) },
            { u"pinned"_s, thing.pinned },
            { u"factsLine"_s, facts.join(u" · "_s) },
            { u"knowledge"_s, BrainLogic::knowledgeText(thing, texts) },
        });
    }
    return rows;
}

QVariantList BrainSettingsModel::moments() const
{
    QVariantList rows;
    if (!m_store)
        return rows;
    const BrainLogic::MemoryTexts texts = m_store->memoryTexts();
    const QList<BrainLogic::Episode> episodes = m_store->overview(BrainLogic::Date::now()).episodes;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, episodes.size()); ++i)
        rows.append(QVariantMap { { u"day"_s, BrainLogic::dayString(episodes.at(i).occurredAt) },
            { u"summary"_s, BrainLogic::episodeSummary(episodes.at(i), texts) } });
    return rows;
}

QString BrainSettingsModel::showThingsLabel() const
{
    const qsizetype count = m_store ? m_store->snapshot().entities.size() : 0;
    if (count == 1)
        return u"Show the one thing"_s;
    return u"Show all "_s + QString::number(count) + u" things"_s;
}

void BrainSettingsModel::setPinned(const QString &id, bool pinned)
{
    if (m_store)
        m_store->setPinned(pinned, id);
}

void BrainSettingsModel::remove(const QString &id)
{
    if (m_store)
        m_store->remove(id);
}

void BrainSettingsModel::clear()
{
    if (m_store)
        m_store->clear();
}
