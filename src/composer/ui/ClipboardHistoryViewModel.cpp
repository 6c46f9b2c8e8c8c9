#include "composer/ui/ClipboardHistoryViewModel.h"

#include "base/async/Clock.h"
#include "base/json/JsonCoding.h"
#include "base/text/RelativeTime.h"
#include "composer/clipboard/ClipboardHistory.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"
#include "context/insert/FieldInserter.h"
#include "conversation/ui/HistoryViewModel.h"
#include "platform/clipboard/QtPasteboard.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

ClipboardHistoryViewModel::ClipboardHistoryViewModel(QObject *parent)
    : ClipboardHistoryViewModel(Services {}, parent)
{
}

ClipboardHistoryViewModel::ClipboardHistoryViewModel(Services services, QObject *parent)
    : QAbstractListModel(parent)
    , m_services(services)
{
    if (!m_services.pasteboard)
        m_services.pasteboard = &desktopPasteboard();
    if (!m_services.clock)
        m_services.clock = &systemClock();
}

ClipboardHistoryViewModel::~ClipboardHistoryViewModel() = default;

int ClipboardHistoryViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClipboardHistoryViewModel::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const ClipboardEntry &entry = m_rows.at(index.row());
    switch (role) {
    case entryIDRole:
        return JsonCoding::uuidText(entry.id);
    case previewRole:
        return ClipboardHistoryLogic::preview(entry.text);
    case relativeTimeRole:
        return RelativeTime::shortText(entry.copiedAt, m_services.clock->wallNow());
    case sourceAppRole:
        return entry.sourceApp.value_or(QString());
    case isHighlightedRole:
        return index.row() == highlightedIndex();
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipboardHistoryViewModel::roleNames() const
{
    return { { entryIDRole, "entryID" }, { previewRole, "preview" }, { relativeTimeRole, "relativeTime" },
        { sourceAppRole, "sourceApp" }, { isHighlightedRole, "isHighlighted" } };
}

void ClipboardHistoryViewModel::setHistory(ClipboardHistory *history)
{
    if (m_history == history)
        return;
    disconnect(m_historyConnection);
    m_history = history;
    if (history)
        m_historyConnection
            = connect(history, &ClipboardHistory::entriesChanged, this, &ClipboardHistoryViewModel::refresh);
    refresh();
    Q_EMIT historyChanged();
}

QObject *ClipboardHistoryViewModel::historyObject() const
{
    return m_history;
}

void ClipboardHistoryViewModel::setHistoryObject(QObject *history)
{
    setHistory(qobject_cast<ClipboardHistory *>(history));
}

QObject *ClipboardHistoryViewModel::inserterObject() const
{
    return m_inserter;
}

void ClipboardHistoryViewModel::setInserterObject(QObject *inserter)
{
    auto *typed = qobject_cast<FieldInserter *>(inserter);
    if (m_inserter == typed)
        return;
    disconnect(m_inserterConnection);
    m_inserter = typed;
    if (typed)
        m_inserterConnection
            = connect(typed, &FieldInserter::targetChanged, this, &ClipboardHistoryViewModel::inserterChanged);
    Q_EMIT inserterChanged();
}

void ClipboardHistoryViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    refresh();
    // Every change of the search highlights the first match; the scroll target stays.
    setHighlightedID(m_rows.isEmpty() ? std::nullopt : std::optional<QUuid>(m_rows.first().id));
}

void ClipboardHistoryViewModel::refresh()
{
    beginResetModel();
    if (m_history)
        m_folds.absorb(m_history->folds());
    m_rows = m_history ? ClipboardHistoryLogic::filtered(m_history->entries(), m_searchText, m_folds)
                       : QList<ClipboardEntry> {};
    endResetModel();
    Q_EMIT contentChanged();
    Q_EMIT highlightChanged();
    Q_EMIT scrollTargetChanged();
}

int ClipboardHistoryViewModel::highlightedIndex() const
{
    if (m_rows.isEmpty())
        return -1;
    return int(ClipboardHistoryLogic::highlightedIndex(m_rows, m_highlightedID));
}

int ClipboardHistoryViewModel::scrollTargetIndex() const
{
    if (!m_scrollTarget)
        return -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == *m_scrollTarget)
            return int(i);
    }
    return -1;
}

void ClipboardHistoryViewModel::setHighlightedID(std::optional<QUuid> id)
{
    const int before = highlightedIndex();
    m_highlightedID = id;
    if (highlightedIndex() == before)
        return;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), { isHighlightedRole });
    Q_EMIT highlightChanged();
}

QString ClipboardHistoryViewModel::pasteHint() const
{
    if (m_inserter && m_inserter->hasTarget())
        return u"Paste into "_s + m_inserter->targetAppName();
    return u"Copy"_s;
}

bool ClipboardHistoryViewModel::showsClearAll() const
{
    return m_history && !m_history->entries().isEmpty();
}

QString ClipboardHistoryViewModel::clearAllTitle() const
{
    return m_confirmingClear ? u"Clear all?"_s : u"Clear all"_s;
}

QString ClipboardHistoryViewModel::clearAllHelp() const
{
    return m_confirmingClear ? u"Click again to delete every entry"_s : u"Delete all clipboard history"_s;
}

QString ClipboardHistoryViewModel::emptyText() const
{
    if (!m_searchText.isEmpty())
        return u"No copied text matches \""_s + m_searchText + u"\""_s;
    if (m_history && !m_history->isEnabled())
        return u"Clipboard history is off. Turn it on in Settings ▸ Desktop."_s;
    return u"Text you copy will show up here"_s;
}

QString ClipboardHistoryViewModel::emptySymbol() const
{
    return m_searchText.isEmpty() ? u"doc.on.clipboard"_s : u"magnifyingglass"_s;
}

bool ClipboardHistoryViewModel::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const int row = highlightedIndex(); row >= 0)
            paste(row);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const std::optional<qsizetype> next
            = ClipboardHistoryLogic::stepped(m_rows.size(), highlightedIndex(), key == Qt::Key_Down ? 1 : -1);
        if (!next)
            return false;
        const QUuid id = m_rows.at(*next).id;
        setHighlightedID(id);
        m_scrollTarget = id;
        Q_EMIT scrollTargetChanged();
        return true;
    }
    case Qt::Key_Escape:
        Q_EMIT dismissRequested();
        return true;
    default:
        return false;
    }
}

void ClipboardHistoryViewModel::paste(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Q_EMIT pasteRequested(JsonCoding::uuidText(m_rows.at(row).id));
}

void ClipboardHistoryViewModel::copy(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_services.pasteboard->writeText(m_rows.at(row).text, false);
}

void ClipboardHistoryViewModel::remove(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_history)
        return;
    m_history->remove(m_rows.at(row).id);
}

void ClipboardHistoryViewModel::hover(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    setHighlightedID(m_rows.at(row).id);
}

void ClipboardHistoryViewModel::clickClearAll()
{
    if (!m_confirmingClear) {
        setConfirmingClear(true);
        m_tasks.track(TaskHandle::start([this](std::stop_token token) { return endConfirmation(token); }));
        return;
    }
    if (m_history) {
        m_history->setEntries({});
        m_history->scheduleSave();
    }
    setConfirmingClear(false);
    setHighlightedID(std::nullopt);
}

QCoro::Task<void> ClipboardHistoryViewModel::endConfirmation(std::stop_token token)
{
    QPointer<ClipboardHistoryViewModel> self(this);
    Clock *clock = m_services.clock;
    try {
        co_await clock->sleep(std::chrono::seconds(confirmSeconds), token);
    } catch (...) {
        // An interrupted wait ends the confirmation too.
    }
    if (self)
        self->setConfirmingClear(false);
}

void ClipboardHistoryViewModel::setConfirmingClear(bool confirming)
{
    if (m_confirmingClear == confirming)
        return;
    m_confirmingClear = confirming;
    Q_EMIT confirmingClearChanged();
}
