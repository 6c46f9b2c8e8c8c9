/*
 * Keeps a comment thread's card in one of three states: closed, open on the latest comment, or
 * open on the recent ones. The setters replace the comments, the total and the clock, and signal
 * only on a real change. What the view reads is derived from these on each call, with
 * shownPositions() deciding which comments appear for both the entries and their ages.
 */
#include "docks/ui/TodoDockThread.h"

#include "base/text/Graphemes.h"
#include "docks/todos/DockProse.h"
#include "integrations/github/GitHubIssueLogic.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

TodoDockThreadState::TodoDockThreadState(QObject *parent)
    : QObject(parent)
    , m_now(QDateTime::currentDateTimeUtc())
{
}

QVariantList TodoDockThreadState::comments() const
{
    QVariantList out;
    for (const TodoDockComment &c : m_comments)
        out.append(QVariant::fromValue(c));
    return out;
}

void TodoDockThreadState::setComments(const QVariantList &comments)
{
    QList<TodoDockComment> list;
    for (const QVariant &v : comments) {
        if (v.canConvert<TodoDockComment>())
            list.append(v.value<TodoDockComment>());
    }
    setCommentList(list);
}

void TodoDockThreadState::setCommentList(const QList<TodoDockComment> &comments)
{
    if (comments == m_comments)
        return;
    m_comments = comments;
    Q_EMIT commentsChanged();
    // The shown entries, showsOlder and olderText also derive from the comments but are announced
    // by stateChanged, so an open card would go stale without it. The card stays open or closed as
    // it was.
    Q_EMIT stateChanged();
}

void TodoDockThreadState::setTotal(int total)
{
    if (total == m_total)
        return;
    m_total = total;
    Q_EMIT commentsChanged();
}

void TodoDockThreadState::setNow(const QDateTime &now)
{
    if (now == m_now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
}

QString TodoDockThreadState::latestAuthor() const
{
    return m_comments.isEmpty() ? QString() : m_comments.last().author;
}

QString TodoDockThreadState::preview() const
{
    return m_comments.isEmpty() ? QString() : previewText(m_comments.last().body);
}

int TodoDockThreadState::badge() const
{
    // A total below 0 becomes no value and counts as 0, so the badge falls back to the comments at
    // hand: 3 comments with a total of -1 give 3, with a total of 12 they give 12.
    return badgeCount(m_comments.size(), m_total >= 0 ? std::optional(m_total) : std::nullopt);
}

QVariantList TodoDockThreadState::shown() const
{
    QVariantList out;
    if (!m_open)
        return out;
    for (const qsizetype i : shownPositions(m_comments.size(), m_showAll)) {
        const TodoDockComment &c = m_comments.at(i);
        QVariantMap entry;
        entry[u"author"_s] = c.author;
        entry[u"context"_s] = c.context.value_or(QString());
        const auto prose = dockProseAttributed(c.body);
        entry[u"prose"_s] = prose ? QVariant::fromValue(*prose) : QVariant();
        out.append(entry);
    }
    return out;
}

QString TodoDockThreadState::ageAt(int position) const
{
    // The position counts within the shown list, not within all comments: with 7 comments and the
    // recent ones shown, position 0 is the comment at index 2. It must use the same positions as
    // shown() for ages to match their entries.
    const QList<qsizetype> positions = shownPositions(m_comments.size(), m_showAll);
    if (position < 0 || position >= positions.size())
        return {};
    return GitHubIssueLogic::relativeAge(m_comments.at(positions.at(position)).date, m_now).value_or(QString());
}

QString TodoDockThreadState::olderText() const
{
    return tr("Show %1 older").arg(olderCount(m_comments.size()));
}

void TodoDockThreadState::openLatest()
{
    if (m_open || m_comments.isEmpty())
        return;
    m_open = true;
    Q_EMIT stateChanged();
}

void TodoDockThreadState::showOlder()
{
    if (!showsOlder())
        return;
    m_showAll = true;
    Q_EMIT stateChanged();
}

void TodoDockThreadState::hide()
{
    if (!m_open && !m_showAll)
        return;
    m_open = false;
    // Cleared too, so that the next opening starts on the latest comment alone.
    m_showAll = false;
    Q_EMIT stateChanged();
}

QString TodoDockThreadState::previewText(const QString &body)
{
    // The body is cut before rendering, so a long comment is not rendered whole for one line; the
    // second cut applies to the rendered text, once markup is resolved and line feeds are widened.
    const auto prose = dockProseAttributed(Graphemes::prefix(body, 400));
    QString flat = prose ? prose->text() : QString();
    flat.replace(u'\n', u"  "_s);
    return Graphemes::prefix(flat, 160);
}

int TodoDockThreadState::badgeCount(qsizetype handedIn, std::optional<int> total)
{
    return std::max(int(handedIn), total.value_or(0));
}

QList<qsizetype> TodoDockThreadState::shownPositions(qsizetype count, bool showAll)
{
    QList<qsizetype> out;
    // Of 7 comments, the recent view starts at 7 - 5 = 2 and gives 2 to 6, the latest alone gives
    // 6. The floor of 0 keeps short threads whole and an empty one without positions.
    const qsizetype from = showAll ? std::max<qsizetype>(0, count - recentLimit) : std::max<qsizetype>(0, count - 1);
    for (qsizetype i = from; i < count; ++i)
        out.append(i);
    return out;
}

int TodoDockThreadState::olderCount(qsizetype count)
{
    // One is taken off for the latest comment, already on show: 7 comments give 4, 3 give 2. The
    // count is meant for two or more comments, which showsOlder() requires.
    return int(std::min<qsizetype>(count, recentLimit)) - 1;
}
