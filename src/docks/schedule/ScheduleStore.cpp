/*
 * Holds the events of one shown day, loads them from Google Calendar and writes edits back. Loads
 * go through reload, which cancels the refresh in progress and starts loadDay; a result is kept
 * only if its window is still the shown one. Edits send their request first and touch the held
 * list after it succeeds, handing the caller nothing on success or a sentence on failure. Because
 * the coroutines can outlast the store, they check a QPointer after waiting before they use its
 * members. The changed signal tells listeners to read the state again.
 */
#include "docks/schedule/ScheduleStore.h"

#include "account/KeychainStore.h"
#include "base/EventBus.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "integrations/google/GoogleClient.h"
#include "integrations/google/GoogleEventLogic.h"
#include "platform/secrets/SecretServiceWatch.h"

#include <QtCore/QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSchedule, "tamsorvell.pravel.Schedule")

using namespace Qt::StringLiterals;

namespace {

// Rethrows the error to sort it by type; handlers are tried in order, so the API error's own
// description is preferred to the general what(). The pointer must hold an exception, as it does
// when taken inside a catch block.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GoogleClient::GoogleAPIError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"Something went wrong talking to Google Calendar."_s;
    }
}

} // namespace

ScheduleStore::ScheduleStore(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_day = ScheduleDayLogic::dayWindow(now(), zone()).start;
    EventBus &bus = m_services.bus ? *m_services.bus : EventBus::shared();
    // A calendar change elsewhere forces a reload past the freshness check, whether or not the
    // dock is visible.
    m_observer = connect(&bus, &EventBus::posted, this, [this](const QString &name) {
        if (name == EventNames::calendarDidChange)
            reload(true);
    });
    // The connection state is read from the kept account facts: a key change renders again.
    if (!m_services.hasAccount)
        connect(&SecretServiceWatch::shared(), &SecretServiceWatch::changed, this, &ScheduleStore::changed);
}

ScheduleStore::~ScheduleStore() = default;

ScheduleStore &ScheduleStore::shared()
{
    // Never deleted, so its destructor doesn't run at exit while other static objects are being
    // torn down.
    static auto *store = new ScheduleStore(Services {});
    return *store;
}

Clock &ScheduleStore::clock() const
{
    return m_services.clock ? *m_services.clock : systemClock();
}

QDateTime ScheduleStore::now() const
{
    return clock().wallNow();
}

QTimeZone ScheduleStore::zone() const
{
    return m_services.zone ? m_services.zone() : QTimeZone::systemTimeZone();
}

// Worked out anew from m_day and the current zone on each call. loadDay compares it with the
// window it was given, so a changed zone makes a running load stale just as a changed day does.
ScheduleDayLogic::DayWindow ScheduleStore::window() const
{
    return ScheduleDayLogic::dayWindow(m_day, zone());
}

bool ScheduleStore::hasAccount() const
{
    return m_services.hasAccount ? m_services.hasAccount() : KeychainStore::googleAccountFacts().has_value();
}

QString ScheduleStore::dayTitle() const
{
    const int offset = ScheduleDayLogic::dayOffset(now(), m_day, zone());
    switch (offset) {
    case 0:
        return u"Today"_s;
    case 1:
        return u"Tomorrow"_s;
    case -1:
        return u"Yesterday"_s;
    default:
        return ScheduleDayLogic::formatted(m_day, u"EEEdMMM", zone(), QLocale());
    }
}

QString ScheduleStore::dayLine() const
{
    const QString booked = ScheduleDayLogic::bookedLabel(ScheduleDayLogic::bookedMinutes(m_events, window()));
    const int offset = ScheduleDayLogic::dayOffset(now(), m_day, zone());
    // Within a day of today the title is a word such as "Today", so the date is put in this line;
    // further away the title already shows it.
    if (offset > 1 || offset < -1)
        return booked;
    return ScheduleDayLogic::formatted(m_day, u"dMMM", zone(), QLocale()) + u"  ·  "_s + booked;
}

// Any instant of a day will do: it is reduced to the day's start first, so asking for the day
// already shown does nothing.
void ScheduleStore::showDay(const QDateTime &date)
{
    const QDateTime start = ScheduleDayLogic::dayWindow(date, zone()).start;
    if (start == m_day)
        return;
    m_day = start;
    // Cleared before the signal, so the previous day's events are never shown under the new date
    // while the load runs.
    m_events.clear();
    m_hasMoreEvents = false;
    Q_EMIT changed();
    reload(true);
}

// Steps by calendar date, not by 24 hours, so it lands on a day's start even across a clock
// change. If the date can't be formed, m_day is passed on and showDay returns at once.
void ScheduleStore::moveDay(int days)
{
    const QDate date = m_day.toTimeZone(zone()).date().addDays(days);
    const QDateTime target = date.isValid() ? date.startOfDay(zone()) : m_day;
    showDay(target.isValid() ? target : m_day);
}

void ScheduleStore::setVisible(bool visible)
{
    if (visible == m_isVisible)
        return;
    m_isVisible = visible;
    if (!visible) {
        // Polling belongs to the visible state; a refresh already under way is not cancelled here
        // and may still deliver its events.
        m_poll = {};
        return;
    }
    ++m_revealTick;
    Q_EMIT changed();
    // A day that ended while the dock was hidden: today's dock moves on to the new today.
    if (m_lastRefreshed && ScheduleDayLogic::dayOffset(*m_lastRefreshed, now(), zone()) != 0
        && ScheduleDayLogic::dayOffset(now(), m_day, zone()) == 0)
        showDay(now());
    // Reopened soon after a successful load, the dock keeps its events, because the unforced
    // reload returns early.
    const bool force = !m_lastRefreshed || m_lastRefreshed->secsTo(now()) > freshness.count();
    reload(force);
    startPolling();
}

// Sleeps before its first reload, since setVisible has just asked for one. The clock is held by
// plain pointer and must outlive the task; the store may go away during a sleep and is checked
// after each one.
void ScheduleStore::startPolling()
{
    QPointer<ScheduleStore> self(this);
    Clock *clk = &clock();
    m_poll = TaskHandle::start([self, clk](std::stop_token stop) -> QCoro::Task<void> {
        while (true) {
            co_await clk->sleep(pollInterval, stop);
            if (!self || stop.stop_requested())
                co_return;
            self->reload(true);
        }
    });
}

void ScheduleStore::reload(bool force)
{
    if (!hasAccount()) {
        // Signals only when there was something to clear, so repeated calls without an account
        // cause no needless redraws.
        if (!m_events.isEmpty() || m_errorMessage || m_hasMoreEvents) {
            m_events.clear();
            m_hasMoreEvents = false;
            m_errorMessage.reset();
            Q_EMIT changed();
        }
        return;
    }
    if (!force && m_lastRefreshed && m_lastRefreshed->secsTo(now()) < freshness.count())
        return;
    // The cancelled load may still resume later. Raising the generation lets it see that it is no
    // longer the latest, and the window is copied because the shown day can change during the
    // wait.
    m_refresh.cancel();
    const int generation = ++m_refreshGeneration;
    const ScheduleDayLogic::DayWindow w = window();
    QPointer<ScheduleStore> self(this);
    m_refresh = TaskHandle::start([self, w, generation](std::stop_token stop) -> QCoro::Task<void> {
        if (self)
            co_await self->loadDay(w, generation, stop);
    });
}

QCoro::Task<void> ScheduleStore::loadDay(ScheduleDayLogic::DayWindow w, int generation, std::stop_token stop)
{
    QPointer<ScheduleStore> self(this);
    m_isLoading = true;
    Q_EMIT changed();
    const QTimeZone tz = zone();
    // Kept for later instead of being handled in the catch: the store may be gone after the wait,
    // so self has to be checked before any member is used.
    std::exception_ptr failure;
    GoogleClient::EventListing loaded;
    try {
        loaded = co_await GoogleClient::listEventPages(w.start, w.end, tz);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!stop.stop_requested()) {
        if (!failure) {
            // If the user moved from Monday to Tuesday during the wait, Monday's events are
            // dropped here. Only a stored result renews m_lastRefreshed.
            if (window() == w) {
                m_events = std::move(loaded.events);
                m_hasMoreEvents = loaded.more;
                m_errorMessage.reset();
                m_lastRefreshed = now();
                ++m_refreshTick;
            }
        } else if (!isCancellation(failure)) {
            // A cancellation is not reported. On a real failure the events already held stay, next
            // to the message.
            const QString text = describe(failure);
            qCCritical(lcSchedule).noquote() << "Calendar load failed:" << text;
            m_errorMessage = text;
        }
    }
    // If load 1 was replaced by load 2 and finishes late, 1 no longer matches and the loading
    // state stays on until load 2 is done.
    if (generation == m_refreshGeneration)
        m_isLoading = false;
    Q_EMIT changed();
}

// Clearing m_lastRefreshed and m_isVisible makes the next setVisible(true) count as a first
// showing, with a forced load and new polling. The generation is not raised, so a cancelled load
// that runs to its end still switches m_isLoading off.
void ScheduleStore::reset()
{
    m_refresh.cancel();
    m_poll = {};
    m_isVisible = false;
    m_events.clear();
    m_hasMoreEvents = false;
    m_errorMessage.reset();
    m_lastRefreshed.reset();
    m_day = ScheduleDayLogic::dayWindow(now(), zone()).start;
    Q_EMIT changed();
}

// Sends no signal; callers do that once their whole change is in place. An unknown id changes
// nothing.
void ScheduleStore::removeEvent(const QString &id)
{
    m_events.removeIf([&](const CalendarEvent &e) { return e.id == id; });
}

// Puts a saved event straight into the list when it touches the shown day, using the same strict
// bounds as the day filter. Otherwise it asks for a fresh load.
void ScheduleStore::applySaved(const CalendarEvent &event)
{
    m_errorMessage.reset();
    const ScheduleDayLogic::DayWindow w = window();
    if (event.start < w.end && event.end > w.start) {
        // An older copy with the same id has to go first, or an edited event would be listed
        // twice.
        removeEvent(event.id);
        m_events.append(event);
        // The event was appended at the end, so the order by start, then title, has to be
        // restored.
        std::stable_sort(m_events.begin(), m_events.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
            if (a.start != b.start)
                return a.start < b.start;
            return a.title < b.title;
        });
        // Counts as a refresh, so an unforced reload shortly afterwards doesn't fetch the day
        // again.
        m_lastRefreshed = now();
        ++m_refreshTick;
        Q_EMIT changed();
    } else {
        Q_EMIT changed();
        reload(true);
    }
}

// Arguments are taken by value because the coroutine needs them after the caller's own copies may
// be gone.
QCoro::Task<std::optional<QString>> ScheduleStore::patchEvent(
    QString eventID, QJsonObject patch, bool notify, bool logFailure)
{
    QPointer<ScheduleStore> self(this);
    const QTimeZone tz = zone();
    std::optional<CalendarEvent> saved;
    QString failureText;
    try {
        saved = co_await GoogleClient::updateEvent(eventID, patch, notify ? std::optional(u"all"_s) : std::nullopt, tz);
    } catch (...) {
        failureText = describe(std::current_exception());
    }
    if (!saved) {
        if (logFailure)
            qCCritical(lcSchedule).noquote() << "Calendar update failed:" << failureText;
        co_return failureText;
    }
    if (self) {
        // applySaved removes the old copy only when the saved event touches the shown day;
        // removing it here also covers one moved to another day.
        self->removeEvent(eventID);
        self->applySaved(*saved);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ScheduleStore::create(ScheduleDayLogic::Draft draft)
{
    const QTimeZone tz = zone();
    // A broken rule ends the call before any request is sent, and its sentence goes to the caller
    // unchanged.
    if (auto problem = ScheduleDayLogic::validationMessage(draft, now(), tz))
        co_return problem;
    const QJsonObject body = ScheduleDayLogic::createBody(draft, tz);
    // A draft that carries an event id notifies guests only if their set differs from the
    // original; a new one does so as soon as it has a guest.
    const bool notify = draft.eventID ? !ScheduleDayLogic::attendeesUnchanged(draft.attendees, draft.originalAttendees)
                                      : !draft.attendees.isEmpty();
    QPointer<ScheduleStore> self(this);
    std::optional<CalendarEvent> created;
    QString failureText;
    try {
        created = co_await GoogleClient::createEvent(body, notify ? std::optional(u"all"_s) : std::nullopt, tz);
    } catch (...) {
        failureText = describe(std::current_exception());
    }
    if (!created) {
        qCCritical(lcSchedule).noquote() << "Calendar create failed:" << failureText;
        co_return failureText;
    }
    // The event exists on the calendar even if the store is gone by now, so the call still reports
    // success.
    if (self)
        self->applySaved(*created);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ScheduleStore::update(ScheduleDayLogic::Draft draft)
{
    if (!draft.eventID)
        co_return u"That event can no longer be edited."_s;
    const QTimeZone tz = zone();
    if (auto problem = ScheduleDayLogic::validationMessage(draft, now(), tz))
        co_return problem;
    const QJsonObject body = ScheduleDayLogic::updateBody(draft, tz);
    // Compares sets of addresses, so reordering guests or changing letter case sends no notice.
    const bool notify = !ScheduleDayLogic::attendeesUnchanged(draft.attendees, draft.originalAttendees);
    co_return co_await patchEvent(*draft.eventID, body, notify, true);
}

QCoro::Task<std::optional<QString>> ScheduleStore::respond(CalendarEvent event, GoogleToolLogic::Attendee::Reply reply)
{
    const auto body = GoogleToolLogic::replyBody(event, reply);
    if (!body)
        co_return u"You're not on this event's guest list."_s;
    // Replies always ask for guests to be notified. A failure is returned to the caller but not
    // logged here.
    co_return co_await patchEvent(event.id, *body, true, false);
}

// The event leaves the list only after the request succeeds, so a failed delete keeps it in view.
QCoro::Task<std::optional<QString>> ScheduleStore::deleteEvent(QString eventID)
{
    QPointer<ScheduleStore> self(this);
    try {
        co_await GoogleClient::deleteEvent(eventID);
    } catch (...) {
        co_return describe(std::current_exception());
    }
    if (self) {
        self->removeEvent(eventID);
        self->m_errorMessage.reset();
        Q_EMIT self->changed();
    }
    co_return std::nullopt;
}
