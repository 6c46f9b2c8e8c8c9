/*
 * Turns the note form's inputs into the values it shows. Each setter ignores an equal value,
 * otherwise stores it and calls update(), which recomputes both the text check and the due area
 * before emitting changed(). The properties share that one signal, so the equality tests also stop
 * a binding that writes back the same value from looping.
 */
#include "docks/ui/TodoDockNoteFormModel.h"

#include <QtCore/QTimeZone>

TodoDockNoteFormModel::TodoDockNoteFormModel(QObject *parent)
    : QObject(parent)
    , m_now(QDateTime::currentDateTime())
{
    update();
}

void TodoDockNoteFormModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void TodoDockNoteFormModel::setIsNew(bool isNew)
{
    if (isNew == m_isNew)
        return;
    m_isNew = isNew;
    update();
}

void TodoDockNoteFormModel::setHasDue(bool hasDue)
{
    if (hasDue == m_hasDue)
        return;
    m_hasDue = hasDue;
    update();
}

void TodoDockNoteFormModel::setDueAt(const QDateTime &at)
{
    if (at == m_dueAt)
        return;
    m_dueAt = at;
    update();
}

void TodoDockNoteFormModel::setDueHasTime(bool hasTime)
{
    if (hasTime == m_dueHasTime)
        return;
    m_dueHasTime = hasTime;
    update();
}

void TodoDockNoteFormModel::setNow(const QDateTime &now)
{
    if (now == m_now)
        return;
    m_now = now;
    update();
}

QString TodoDockNoteFormModel::confirmHelp(const QString &confirmTitle) const
{
    return TodoDockNoteLogic::confirmHelp(confirmTitle);
}

void TodoDockNoteFormModel::update()
{
    m_check = TodoDockNoteLogic::check(m_text);
    // A due that is switched on but has no valid date yet counts as no due.
    const std::optional<TodoDockDue> due
        = m_hasDue && m_dueAt.isValid() ? std::optional(TodoDockDue { m_dueAt, m_dueHasTime }) : std::nullopt;
    m_area = TodoDockNoteLogic::dueArea(m_text, m_isNew, due, m_now, QTimeZone::systemTimeZone(), QLocale());
    Q_EMIT changed();
}
