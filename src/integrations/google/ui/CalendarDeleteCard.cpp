/*
 * Turns the state of a calendar deletion into texts for QML and passes the user's decisions on to
 * the review flows. The card keeps no copy of the texts: they are built from state() whenever they
 * are read, so a single changed() signal is enough to refresh them all. Deciding alters nothing
 * here; the card follows once the flows announce their new state.
 */
#include "CalendarDeleteCard.h"

#include "integrations/google/CalendarDeleteSheetLogic.h"
#include "integrations/google/GoogleEventLogic.h"

#include <QtCore/QTimeZone>
#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

CalendarDeleteCard::CalendarDeleteCard(QObject *parent)
    : QObject(parent)
{
}

void CalendarDeleteCard::setFlows(ReviewFlows *flows)
{
    if (flows == m_flows)
        return;
    // Without this, the previous flows would go on raising changed() on a card that now draws
    // another object.
    if (m_flows)
        disconnect(m_flows, nullptr, this, nullptr);
    m_flows = flows;
    if (flows)
        connect(flows, &ReviewFlows::calendarDeleteFlowChanged, this, &CalendarDeleteCard::changed);
    Q_EMIT changed();
}

const std::optional<CalendarDeleteFlowState> &CalendarDeleteCard::state() const
{
    // A reference is returned, so the empty case needs an object that outlives the call. Flows
    // that were destroyed also end up here, since m_flows is then null.
    static const std::optional<CalendarDeleteFlowState> none;
    return m_flows ? m_flows->calendarDelete().state() : none;
}

QString CalendarDeleteCard::stage() const
{
    if (!state())
        return {};
    switch (state()->stage) {
    case CalendarDeleteFlowState::Stage::approval:
        return u"confirm"_s;
    case CalendarDeleteFlowState::Stage::running:
        return u"deleting"_s;
    case CalendarDeleteFlowState::Stage::failed:
        return u"failed"_s;
    }
    return {};
}

QString CalendarDeleteCard::headerTitle() const
{
    return state() ? CalendarDeleteSheet::headerTitle(state()->stage) : QString();
}

QString CalendarDeleteCard::eventTitle() const
{
    return state() ? CalendarDeleteSheet::shownTitle(state()->subject) : QString();
}

QString CalendarDeleteCard::whenText() const
{
    return state() ? CalendarDeleteSheet::whenText(state()->subject, QTimeZone::systemTimeZone()) : QString();
}

QString CalendarDeleteCard::location() const
{
    return state() ? state()->subject.location.value_or(QString()) : QString();
}

QString CalendarDeleteCard::guestsCaption() const
{
    return state() ? CalendarDeleteSheet::guestsCaption(state()->subject.attendees.size()) : QString();
}

QStringList CalendarDeleteCard::guests() const
{
    return state() ? GoogleToolLogic::attendeeEmails(state()->subject) : QStringList();
}

QString CalendarDeleteCard::footnote() const
{
    return state() ? CalendarDeleteSheet::footnote(state()->subject) : QString();
}

QString CalendarDeleteCard::deletingDetail() const
{
    return state() ? CalendarDeleteSheet::deletingDetail(state()->subject) : QString();
}

QString CalendarDeleteCard::deletingLine() const
{
    if (!state())
        return {};
    return state()->subject.title + u" — "_s + whenText();
}

QString CalendarDeleteCard::message() const
{
    return state() ? state()->message : QString();
}

void CalendarDeleteCard::confirm()
{
    if (m_flows)
        m_flows->confirmCalendarDelete();
}

void CalendarDeleteCard::cancel()
{
    if (!m_flows || !state() || state()->stage == CalendarDeleteFlowState::Stage::running)
        return;
    // After the click has been handled.
    QTimer::singleShot(0, m_flows.data(), [flows = m_flows] {
        // The timer is bound to the flows and not to the card, so the dismissal still runs when
        // the card is destroyed first.
        if (flows)
            flows->dismissCalendarDelete();
    });
}
