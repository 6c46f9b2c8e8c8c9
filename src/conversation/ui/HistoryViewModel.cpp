/*
 * Backs the list of past conversations: recent sessions for a blank search text, found rows
 * otherwise, with deletion and selection by row. start() and, after a pause, setSearchText() lead
 * to load(), which fetches through the functions in m_sources and passes the rows to
 * setSessions(). Deleting and opening also wait on those functions. Such coroutines copy the
 * function they await and check a QPointer to the model before touching it again.
 */
#include "conversation/ui/HistoryViewModel.h"

#include "base/async/Clock.h"
#include "base/text/RelativeTime.h"
#include "base/text/TextHelpers.h"
#include "conversation/ConversationSearchIndex.h"
#include "conversation/ConversationStore.h"
#include "conversation/SQLiteConversationDatabase.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>

#include <QCoroSignal>


#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// The entries are matched by position, so their order must follow the fields of Sources. Each
// lambda asks for the shared store when it is called, so building a model does not reach the
// stores yet.
HistoryViewModel::Sources sharedSources()
{
    return {
        [](int limit) { return ConversationStore::shared().recentSessions(limit); },
        [](QString text, int limit) { return SQLiteConversationDatabase::shared().searchRows(std::move(text), limit); },
        [](QString id) { return ConversationStore::shared().remove(std::move(id)); },
        &systemClock(),
        [] { return SQLiteConversationDatabase::shared().prepareSearch(); },
        [](QString id) { return SQLiteConversationDatabase::shared().sessionWithID(std::move(id)); },
        [] { SQLiteConversationDatabase::shared().closeSearch(); },
        [](QString text, int limit) {
            return SQLiteConversationDatabase::shared().searchRowsSoFar(std::move(text), limit);
        },
    };
}

} // namespace

HistoryViewModel::HistoryViewModel(QObject *parent)
    : HistoryViewModel(sharedSources(), parent)
{
}

HistoryViewModel::HistoryViewModel(Sources sources, QObject *parent)
    : QAbstractListModel(parent)
    , m_sources(std::move(sources))
{
}

HistoryViewModel::~HistoryViewModel()
{
    // A model that never got a preparation from start() has no search to close.
    if (m_searchPreparation && m_sources.closeSearch)
        m_sources.closeSearch();
}

int HistoryViewModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_sessions.size());
}

QVariant HistoryViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_sessions.size())
        return {};
    const ChatSession &session = m_sessions.at(index.row());
    switch (role) {
    case idRole:
        return session.id;
    case Qt::DisplayRole:
    case titleRole:
        return session.title;
    case relativeTimeRole:
        return RelativeTime::shortText(session.startedAt, m_sources.clock->wallNow());
    case messageCountTextRole:
        return u"%1 messages"_s.arg(session.messageCount);
    case isDeletingRole:
        return session.id == m_deletingID;
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryViewModel::roleNames() const
{
    return { { idRole, "sessionID" }, { titleRole, "title" }, { relativeTimeRole, "relativeTime" },
        { messageCountTextRole, "messageCountText" }, { isDeletingRole, "isDeleting" } };
}

void HistoryViewModel::start()
{
    // Repeated starts load again but keep the preparation they have. If the source gave none, the
    // next start asks once more.
    if (m_sources.prepareSearch && !m_searchPreparation) {
        m_searchPreparation = m_sources.prepareSearch();
        if (m_searchPreparation) {
            connect(
                m_searchPreparation, &SearchPreparation::changed, this, &HistoryViewModel::searchPreparationChanged);
            // Sent once by hand, since progress made before the connection was in place would
            // otherwise go unnoticed.
            Q_EMIT searchPreparationChanged();
        }
    }
    m_loadTask = TaskHandle::start([this](std::stop_token) { return load(); });
}

QCoro::Task<void> HistoryViewModel::load()
{
    // The screen may close while the store answers, taking the model and its sources with it: the
    // read runs on its own copy of the source, and the model is checked once it is back.
    const QPointer<HistoryViewModel> self(this);
    // A text of only spaces and tabs counts as no search and lists the recent sessions.
    const QString text = trimmedOfSpacesAndTabs(m_searchText);
    QList<ChatSession> sessions;
    if (text.isEmpty()) {
        const auto recent = m_sources.recent;
        sessions = co_await recent(listLimit);
    } else if (m_sources.searchSoFar && m_searchPreparation) {
        // While the conversations are being opened, the first rows found are listed at once and
        // the rest follow as more are opened (every preparation step, or a quarter second).
        const auto searchSoFar = m_sources.searchSoFar;
        const QPointer<SearchPreparation> preparation = m_searchPreparation;
        for (;;) {
            FoundRows found = co_await searchSoFar(text, listLimit);
            // This has to come before the comparison below, which reads the model's own search
            // text.
            if (!self)
                co_return;
            if (found.complete) {
                sessions = std::move(found.rows);
                break;
            }
            // A later search text has a load of its own.
            if (trimmedOfSpacesAndTabs(m_searchText) != text)
                co_return;
            // An empty partial answer is no proof that nothing matches, so the present rows stay
            // until there is something to show. Unchanged rows are skipped too, because
            // setSessions() resets the whole model.
            if (!found.rows.isEmpty() && found.rows != m_sessions) {
                setSessions(std::move(found.rows), true);
                // Loading counts as over once the first rows are listed, even though the search
                // goes on.
                if (m_isLoading) {
                    m_isLoading = false;
                    Q_EMIT isLoadingChanged();
                }
            }
            // With the preparation gone there is no progress to wait for, so one plain search
            // gives the final rows.
            if (!preparation) {
                const auto search = m_sources.search;
                sessions = co_await search(text, listLimit);
                break;
            }
            // Once ready, no further change may be signalled, so the wait is skipped and the next
            // pass asks again at once. Otherwise the time limit keeps the loop going even when no
            // signal comes.
            if (!preparation->state().ready)
                co_await qCoro(preparation.data(), &SearchPreparation::changed, std::chrono::milliseconds(250));
            if (!self)
                co_return;
        }
    } else {
        const auto search = m_sources.search;
        sessions = co_await search(text, listLimit);
    }
    if (!self)
        co_return;
    setSessions(std::move(sessions), !text.isEmpty());
    if (m_isLoading) {
        m_isLoading = false;
        Q_EMIT isLoadingChanged();
    }
    Q_EMIT loaded();
}

void HistoryViewModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    // emptyText() and emptySymbol() depend on the search text, so they change now, before new rows
    // arrive.
    Q_EMIT contentChanged();
    // The previous pause is cancelled; a load already running is not.
    m_searchTask = TaskHandle::start([this](std::stop_token token) -> QCoro::Task<void> {
        // Typing three letters quickly starts three pauses, of which only the last runs out and
        // loads. The token is checked after the sleep so that a replaced pause does not go on to
        // load.
        co_await m_sources.clock->sleep(std::chrono::milliseconds(searchPauseMilliseconds), token);
        if (token.stop_requested())
            co_return;
        co_await load();
    });
}

void HistoryViewModel::setSessions(QList<ChatSession> sessions, bool fromSearch)
{
    beginResetModel();
    m_sessions = std::move(sessions);
    // Without an `open` source there is no way to fetch a conversation, so the rows are not marked
    // and select() passes their ids on directly.
    m_listsSearchRows = fromSearch && m_sources.open;
    // The opened conversation belonged to a pick from the previous rows.
    m_opened.reset();
    endResetModel();
    Q_EMIT contentChanged();
}

void HistoryViewModel::setDeletingID(const QString &id)
{
    if (id == m_deletingID)
        return;
    const QString previous = m_deletingID;
    m_deletingID = id;
    Q_EMIT deletingIDChanged();
    // Only the rows that lose or gain the mark are announced. Going from a to b updates both;
    // clearing the mark updates just the old one.
    for (qsizetype i = 0; i < m_sessions.size(); ++i) {
        if (m_sessions.at(i).id == id || m_sessions.at(i).id == previous)
            Q_EMIT dataChanged(index(int(i)), index(int(i)), { isDeletingRole });
    }
}

QString HistoryViewModel::emptyText() const
{
    if (m_searchText.isEmpty())
        return u"No past conversations yet"_s;
    return u"No results for \""_s + m_searchText + u"\""_s;
}

QString HistoryViewModel::searchPreparationText() const
{
    if (!m_searchPreparation)
        return QString();
    const SearchPreparation::State state = m_searchPreparation->state();
    if (!state.started || state.ready)
        return QString();
    // Until the total is known, a count would read as "0 of 0".
    if (state.total <= 0)
        return u"Preparing search…"_s;
    const QLocale locale;
    // The smaller number is shown, so 12 opened of a total of 10 still reads "10 of 10".
    return u"Preparing search: %1 of %2 conversations read…"_s.arg(
        locale.toString(std::min(state.opened, state.total)), locale.toString(state.total));
}

QString HistoryViewModel::emptySymbol() const
{
    return m_searchText.isEmpty() ? u"bubble.left.and.bubble.right"_s : u"magnifyingglass"_s;
}

void HistoryViewModel::remove(int row)
{
    if (row < 0 || row >= m_sessions.size())
        return;
    // The deletion goes by id, as row numbers may shift before it is done.
    const QString id = m_sessions.at(row).id;
    // Finished handles are cleared out here so the list does not keep growing; running ones stay,
    // and deletions may overlap.
    std::erase_if(m_deleteTasks, [](const TaskHandle &task) { return !task.isRunning(); });
    m_deleteTasks.push_back(TaskHandle::start([this, id](std::stop_token) { return removeNow(id); }));
}

QCoro::Task<void> HistoryViewModel::removeNow(QString id)
{
    // As in load(): the deletion outlives a closed screen; the model is checked once it is done.
    const QPointer<HistoryViewModel> self(this);
    const auto removeSession = m_sources.remove;
    setDeletingID(id);
    co_await removeSession(id);
    if (!self)
        co_return;
    // The row goes before its mark is cleared, so it does not briefly look like an ordinary row
    // again. It is looked up by id because a load may have replaced the list during the wait.
    dropRows(id);
    setDeletingID(QString());
    Q_EMIT removed(id);
}

void HistoryViewModel::dropRows(const QString &id)
{
    const qsizetype before = m_sessions.size();
    // Runs from the end, so a removal does not shift the rows still to be visited. Each removal
    // has its own begin and end call, which keeps attached views in step.
    for (qsizetype i = m_sessions.size() - 1; i >= 0; --i) {
        if (m_sessions.at(i).id == id) {
            beginRemoveRows({}, int(i), int(i));
            m_sessions.removeAt(i);
            endRemoveRows();
        }
    }
    if (m_sessions.size() != before)
        Q_EMIT contentChanged();
}

void HistoryViewModel::select(int row)
{
    if (row < 0 || row >= m_sessions.size())
        return;
    const ChatSession &session = m_sessions.at(row);
    // Copied because the reference points into m_sessions, which can change while the signal is
    // handled or the conversation is opened.
    const QString id = session.id;
    // A search row left without its messages is opened first.
    if (!m_listsSearchRows || !session.messages.isEmpty()) {
        Q_EMIT sessionSelected(id);
        return;
    }
    // A later pick replaces this one.
    m_selectTask = TaskHandle::start([this, id](std::stop_token token) { return openAndSelect(id, token); });
}

QCoro::Task<void> HistoryViewModel::openAndSelect(QString id, std::stop_token token)
{
    // As in load(): the model is checked once the conversation is back.
    const QPointer<HistoryViewModel> self(this);
    const auto open = m_sources.open;
    std::optional<ChatSession> session = co_await open(id);
    // A replaced pick is not cut short in its read; its answer is just ignored, so an earlier
    // click cannot select after a later one.
    if (!self || token.stop_requested())
        co_return;
    // Deleted since the search listed it: the row goes too.
    if (!session) {
        dropRows(id);
        co_return;
    }
    // Stored before the signal, so a receiver that calls sessionForID() at once gets the
    // conversation with its messages.
    m_opened = std::move(session);
    Q_EMIT sessionSelected(id);
}

std::optional<ChatSession> HistoryViewModel::sessionForID(const QString &id) const
{
    // The opened copy is preferred because the list may hold the same id as a search row without
    // messages.
    if (m_opened && m_opened->id == id)
        return m_opened;
    for (const ChatSession &session : m_sessions) {
        if (session.id == id)
            return session;
    }
    return std::nullopt;
}
