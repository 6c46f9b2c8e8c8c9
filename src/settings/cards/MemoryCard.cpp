/*
 * Mirrors the memory store in a sorted list of rows and runs each store operation as a coroutine.
 * The invokable entry points pass their work to start(), which records the task in m_tasks; the
 * coroutine waits for the store, then changes the rows and emits changed(). The card may be
 * destroyed during such a wait, so each coroutine checks a shared flag before touching members
 * again. The edit and import sheets are children of the card and report back through their
 * finished signals, after which the rows are reloaded if something was saved.
 */
#include "settings/cards/MemoryCard.h"

#include "knowledge/memory/CloudKitManager.h"
#include "settings/cards/MemoryEditSheet.h"
#include "settings/cards/MemoryImportSheet.h"

#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Orders keys by their Unicode scalar values (QString compares UTF-16 units, which puts characters
// beyond the basic plane before some of it).
bool memoryKeyLess(const QString &a, const QString &b)
{
    // For example, U+1F600 is stored as the units D83D DE00 and U+FF5E as FF5E. By units the first
    // would come earlier, since D83D is below FF5E; as scalar values FF5E is below 1F600, so it
    // comes later.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

MemoryCard::MemoryCard(CloudKitManager *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

MemoryCard::~MemoryCard()
{
    *m_alive = false;
}

CloudKitManager &MemoryCard::store() const
{
    return m_store ? *m_store : CloudKitManager::shared();
}

void MemoryCard::start(std::function<QCoro::Task<void>()> body)
{
    m_tasks.track(TaskHandle::start([body = std::move(body)](std::stop_token) { return body(); }));
}

QVariantList MemoryCard::rows() const
{
    QVariantList rows;
    rows.reserve(m_memories.size());
    for (const auto &[key, value] : m_memories) {
        // While nothing is being forgotten the optional is empty and equals no key, not even an
        // empty one, so no row is marked.
        rows.append(QVariantMap {
            { u"key"_s, key }, { u"value"_s, value }, { u"deleting"_s, m_deletingKey == key } });
    }
    return rows;
}

void MemoryCard::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    Q_EMIT changed();
}

QString MemoryCard::subtitle() const
{
    // The count is held back during a load because the rows still come from before it.
    if (isLoading() || m_memories.isEmpty())
        return u"What Quorvel remembers about you"_s;
    const qsizetype n = m_memories.size();
    return QString::number(n) + (n == 1 ? u" thing"_s : u" things"_s) + u" Quorvel remembers about you"_s;
}

QString MemoryCard::showAllText() const
{
    if (m_memories.size() == 1)
        return u"Show memory"_s;
    return u"Show all "_s + QString::number(m_memories.size()) + u" memories"_s;
}

QString MemoryCard::clearConfirmMessage() const
{
    const qsizetype n = m_memories.size();
    return u"Quorvel will forget all "_s + QString::number(n) + (n == 1 ? u" thing"_s : u" things"_s)
        + u" it has learned about you on this computer. This cannot be undone."_s;
}

void MemoryCard::setShowClearConfirm(bool show)
{
    if (m_showClearConfirm == show)
        return;
    m_showClearConfirm = show;
    Q_EMIT changed();
}

void MemoryCard::setShowImport(bool show)
{
    // Closing is refused while the import sheet is saving, since the code below would delete it in
    // the middle of its work.
    if (m_showImport == show || (!show && m_importSheet && m_importSheet->isSaving()))
        return;
    m_showImport = show;
    if (m_importSheet) {
        m_importSheet->deleteLater();
        m_importSheet = nullptr;
    }
    if (show) {
        auto *sheet = new MemoryImportSheet({ .store = &store() }, this);
        connect(sheet, &MemoryImportSheet::finished, this, [this](int count) { importFinished(count); });
        m_importSheet = sheet;
        // The signal is connected and the pointer stored before the sheet starts, so a finish
        // reported from within appear() would already find both in place.
        sheet->appear();
    }
    Q_EMIT changed();
}

QObject *MemoryCard::importSheetObject() const
{
    return m_importSheet.data();
}

QObject *MemoryCard::editSheetObject() const
{
    return m_editSheet.data();
}

QCoro::Task<void> MemoryCard::loadMemories()
{
    // A counter instead of a flag: two overlapping loads take it 0, 1, 2, 1, 0, and isLoading()
    // stays true until the second one ends.
    ++m_loads;
    Q_EMIT changed();
    // The local copy keeps the flag itself alive in the coroutine, so it can be read even after
    // the card and its members are gone.
    std::shared_ptr<bool> alive = m_alive;
    const CloudKitManager::Memories stored = co_await store().loadMemories();
    if (!*alive)
        co_return;
    QList<Row> rows;
    rows.reserve(stored.size());
    for (auto it = stored.begin(); it != stored.end(); ++it)
        rows.append({ it.key(), it.value() });
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return memoryKeyLess(a.first, b.first); });
    m_memories = std::move(rows);
    --m_loads;
    Q_EMIT changed();
}

// The key is taken by value because it is used again after the wait, when a reference to the
// caller's string could dangle.
QCoro::Task<void> MemoryCard::forgetMemory(QString key)
{
    m_deletingKey = key;
    Q_EMIT changed();
    std::shared_ptr<bool> alive = m_alive;
    co_await store().deleteMemory(key);
    if (!*alive)
        co_return;
    // Matching by key instead of a remembered position matters because a load may have replaced
    // the rows during the wait; if the key is already gone, nothing is removed.
    m_memories.removeIf([&key](const Row &row) { return row.first == key; });
    m_deletingKey.reset();
    Q_EMIT changed();
}

QCoro::Task<void> MemoryCard::clearAll()
{
    m_isClearing = true;
    Q_EMIT changed();
    std::shared_ptr<bool> alive = m_alive;
    co_await store().deleteAllMemories();
    if (!*alive)
        co_return;
    // The rows are emptied only after the store has returned, so they stay visible while
    // isClearing is true.
    m_memories.clear();
    m_expanded = false;
    m_isClearing = false;
    Q_EMIT changed();
}

void MemoryCard::reload()
{
    start([this] { return loadMemories(); });
}

void MemoryCard::forget(const QString &key)
{
    start([this, key] { return forgetMemory(key); });
}

void MemoryCard::confirmClearAll()
{
    // The confirmation closes even when a clear is already running; only the second clear is
    // dropped.
    setShowClearConfirm(false);
    if (m_isClearing)
        return;
    start([this] { return clearAll(); });
}

void MemoryCard::edit(const QString &key)
{
    const auto row = std::find_if(m_memories.cbegin(), m_memories.cend(), [&key](const Row &r) { return r.first == key; });
    if (row == m_memories.cend())
        return;
    closeEditSheet();
    auto *sheet = new MemoryEditSheet(store(), row->first, row->second, this);
    // A sheet replaced while saving still reports here. The comparison keeps it from closing the
    // newer sheet, yet its saved text still triggers a reload.
    connect(sheet, &MemoryEditSheet::finished, this, [this, sheet](bool saved) {
        if (m_editSheet == sheet)
            closeEditSheet();
        if (saved)
            reload();
    });
    m_editSheet = sheet;
    Q_EMIT editSheetChanged();
}

void MemoryCard::dismissEditSheet()
{
    closeEditSheet();
}

void MemoryCard::closeEditSheet()
{
    if (!m_editSheet)
        return;
    MemoryEditSheet *sheet = m_editSheet;
    // Cleared before the signal goes out, so listeners reading editSheet find null.
    m_editSheet = nullptr;
    // A save in flight is never cut short: the sheet goes once it has finished.
    if (sheet->isSaving())
        connect(sheet, &MemoryEditSheet::finished, sheet, &QObject::deleteLater);
    else
        sheet->deleteLater();
    Q_EMIT editSheetChanged();
}

void MemoryCard::importFinished(int count)
{
    // A count of zero is a cancel, which is ignored while the sheet is saving.
    if (m_importSheet && m_importSheet->isSaving() && !count)
        return;
    if (m_importSheet) {
        // Finished: nothing is saving any more, so the sheet can go.
        m_importSheet->deleteLater();
        // With the pointer empty, the saving test in setShowImport() cannot hold back the closing
        // below.
        m_importSheet = nullptr;
    }
    setShowImport(false);
    if (count < 1)
        return;
    // Opens the list so that the imported memories are in view once the reload brings them in.
    setExpanded(true);
    reload();
}

void MemoryCard::clearShown()
{
    m_memories.clear();
    m_expanded = false;
    Q_EMIT changed();
}

QCoro::Task<void> MemoryCard::idle() const
{
    // Covers only work begun through start(); a coroutine that a caller runs directly, such as
    // loadMemories(), is not tracked.
    return m_tasks.idle();
}
