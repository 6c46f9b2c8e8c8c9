/*
 * Runs an import of pasted memories: it offers a prompt to copy, turns the pasted answer into
 * facts, tracks which are ticked and saves those to the memory store. A new paste or a changed set
 * of stored memories leads to reparse(), which rebuilds the fact list; rows, counts and titles are
 * worked out from that list and m_deselected on demand. Ticks are kept in reverse, as the keys
 * left out, so a new fact is ticked unless it is flagged. Once m_savedCount holds a value, the
 * paste and the ticks are locked, and finish() then reports the end.
 */
#include "settings/cards/MemoryImportSheet.h"

#include "base/Logging.h"
#include "knowledge/memory/CloudKitManager.h"
#include "platform/clipboard/QtPasteboard.h"

#include <QDesktopServices>
#include <QVariantMap>

using namespace Qt::StringLiterals;

QString MemoryImportSheet::importPrompt()
{
    return u"List every memory you have saved about me, plus anything lasting you've learned about me from our past "
           "conversations: my work, projects, tools, preferences, goals, and the people I work with. Write one fact per "
           "line as a short, self-contained sentence. No headings, numbering, intro, or closing remarks \u2014 only the "
           "facts."_s;
}

QUrl MemoryImportSheet::chatGPTURL()
{
    return QUrl(u"https://chatgpt.com/"_s);
}

QUrl MemoryImportSheet::claudeURL()
{
    return QUrl(u"https://claude.ai/"_s);
}

MemoryImportSheet::MemoryImportSheet(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

// loadExisting() holds its own share of the flag, so when it resumes after destruction it can
// still tell that the object is gone.
MemoryImportSheet::~MemoryImportSheet()
{
    *m_alive = false;
}

CloudKitManager &MemoryImportSheet::store() const
{
    return m_services.store ? *m_services.store : CloudKitManager::shared();
}

void MemoryImportSheet::setPasted(const QString &pasted)
{
    // The equality test also spares a parse and a changed() signal when a bound text field writes
    // back the value it was just given.
    if (isSaving() || pasted == m_pasted)
        return;
    m_pasted = pasted;
    reparse();
}

void MemoryImportSheet::reparse()
{
    m_parsed = MemoryImportLogic::importResult(m_pasted, m_existing);
    QSet<QString> listed;
    listed.reserve(m_parsed.facts.size());
    for (const MemoryImportLogic::Fact &fact : std::as_const(m_parsed.facts))
        listed.insert(fact.key);
    // Drops keys that are no longer listed. toggleAll() and its title test m_deselected for
    // emptiness, so a left-over key would make a fully ticked list offer "Select All".
    m_deselected.intersect(listed);
    for (const MemoryImportLogic::Fact &fact : std::as_const(m_parsed.facts)) {
        // Only a key not met before is unticked here; otherwise each edit of the paste would undo
        // a tick the user gave to a flagged fact.
        if (fact.mayHoldSecret && !m_seen.contains(fact.key))
            m_deselected.insert(fact.key);
    }
    // Must follow the loop above: joined earlier, each listed key would count as seen and flagged
    // facts would start ticked.
    m_seen.unite(listed);
    Q_EMIT changed();
}

void MemoryImportSheet::appear()
{
    m_tasks.track(TaskHandle::start([this](std::stop_token) { return loadExisting(); }));
}

QCoro::Task<void> MemoryImportSheet::loadExisting()
{
    // Taken before the wait, because no member may be read after it until the flag shows that the
    // object still exists.
    std::shared_ptr<bool> alive = m_alive;
    const CloudKitManager::Memories stored = co_await store().loadMemories();
    if (*alive)
        setExisting(stored);
}

void MemoryImportSheet::setExisting(const QMap<QString, QString> &memories)
{
    // With nothing stored, the first load ends here, as m_existing starts empty too.
    if (memories == m_existing)
        return;
    m_existing = memories;
    reparse();
}

QList<MemoryImportLogic::Fact> MemoryImportSheet::selectedFacts() const
{
    QList<MemoryImportLogic::Fact> facts;
    facts.reserve(m_parsed.facts.size());
    for (const MemoryImportLogic::Fact &fact : m_parsed.facts) {
        if (!m_deselected.contains(fact.key))
            facts.append(fact);
    }
    return facts;
}

// Applies the same test as selectedFacts() without copying the facts, so the number matches what
// an import would take.
int MemoryImportSheet::selectedCount() const
{
    int count = 0;
    for (const MemoryImportLogic::Fact &fact : m_parsed.facts)
        count += m_deselected.contains(fact.key) ? 0 : 1;
    return count;
}

QVariantList MemoryImportSheet::factRows() const
{
    QVariantList rows;
    rows.reserve(m_parsed.facts.size());
    for (const MemoryImportLogic::Fact &fact : m_parsed.facts) {
        rows.append(QVariantMap { { u"key"_s, fact.key }, { u"text"_s, fact.text },
            { u"mayHoldSecret"_s, fact.mayHoldSecret }, { u"selected"_s, !m_deselected.contains(fact.key) } });
    }
    return rows;
}

bool MemoryImportSheet::showsChoices() const
{
    return !m_pasted.trimmed().isEmpty();
}

QString MemoryImportSheet::selectionText() const
{
    return u"%1 of %2 selected"_s.arg(selectedCount()).arg(m_parsed.facts.size());
}

QString MemoryImportSheet::toggleAllTitle() const
{
    return m_deselected.isEmpty() ? u"Select None"_s : u"Select All"_s;
}

QStringList MemoryImportSheet::notes() const
{
    QStringList lines;
    if (m_parsed.alreadyKnown >= 1)
        lines.append(QString::number(m_parsed.alreadyKnown) + u" already remembered, skipped."_s);
    // With an overflow of 5 the line starts "5 more past the 200-memory limit".
    if (m_parsed.overflow >= 1) {
        lines.append(QString::number(m_parsed.overflow) + u" more past the "_s + QString::number(factLimit)
            + u"-memory limit \u2014 import these, then paste the rest."_s);
    }
    return lines;
}

QString MemoryImportSheet::copyPromptTitle() const
{
    return m_promptCopied ? u"Copied"_s : u"Copy Prompt"_s;
}

QString MemoryImportSheet::savingText() const
{
    return u"Saving %1 of %2\u2026"_s.arg(savedCountValue()).arg(selectedCount());
}

QString MemoryImportSheet::importTitle() const
{
    const int count = selectedCount();
    return count > 0 ? u"Import %1"_s.arg(count) : u"Import"_s;
}

bool MemoryImportSheet::canImport() const
{
    return !isSaving() && selectedCount() > 0;
}

void MemoryImportSheet::setSelected(const QString &key, bool selected)
{
    if (isSaving())
        return;
    // Worked out before the insert below, after which the key would look unticked already.
    // remove() both ticks the fact and tells whether it was unticked, so repeating the present
    // state sends no signal.
    const bool changedNow = selected ? m_deselected.remove(key) : !m_deselected.contains(key);
    if (!selected)
        m_deselected.insert(key);
    if (changedNow)
        Q_EMIT changed();
}

void MemoryImportSheet::toggleAll()
{
    if (isSaving())
        return;
    // A partly ticked list is filled first: with 1 of 5 facts unticked, one call ticks all 5 and
    // the next unticks all 5.
    if (!m_deselected.isEmpty()) {
        m_deselected.clear();
    } else {
        for (const MemoryImportLogic::Fact &fact : std::as_const(m_parsed.facts))
            m_deselected.insert(fact.key);
    }
    Q_EMIT changed();
}

void MemoryImportSheet::copyPrompt()
{
    Pasteboard &pasteboard = m_services.pasteboard ? *m_services.pasteboard : desktopPasteboard();
    pasteboard.writeText(importPrompt(), false);
    // Nothing sets this back, so the button reads "Copied" for the rest of the sheet's life.
    m_promptCopied = true;
    Q_EMIT changed();
}

void MemoryImportSheet::open(const QUrl &url) const
{
    if (m_services.openURL)
        m_services.openURL(url);
    else
        QDesktopServices::openUrl(url);
}

void MemoryImportSheet::openChatGPT()
{
    open(chatGPTURL());
}

void MemoryImportSheet::openClaude()
{
    open(claudeURL());
}

void MemoryImportSheet::cancel()
{
    // Saves under way can't be cancelled; the sheet then ends through importSelected().
    if (isSaving())
        return;
    finish(0);
}

void MemoryImportSheet::finish(int count)
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(count);
}

void MemoryImportSheet::requestImport()
{
    if (!canImport())
        return;
    m_tasks.track(TaskHandle::start([this](std::stop_token) { return importSelected(); }));
}

QCoro::Task<void> MemoryImportSheet::importSelected()
{
    // canImport() doesn't look at m_finished, so an import asked for after cancel() is stopped
    // here.
    if (isSaving() || m_finished)
        co_return;
    // A separate list, so a reparse() during one of the waits can't change what is being walked.
    const QList<MemoryImportLogic::Fact> taken = selectedFacts();
    // Giving the optional a value, even 0, is what turns isSaving() on. It stays set after the
    // last save, which keeps a second import from starting.
    m_savedCount = 0;
    Q_EMIT changed();
    // The saves are never cut short: the presenter keeps the sheet until it has finished.
    for (const MemoryImportLogic::Fact &fact : taken) {
        co_await store().saveMemory(fact.key, fact.text, u"imported"_s, {}, std::nullopt);
        m_savedCount = *m_savedCount + 1;
        Q_EMIT changed();
    }
    qCInfo(lcMemory, "Memory import: %lld saved.", qlonglong(taken.size()));
    finish(int(taken.size()));
}
