/*
 * Polls the recording applications on a timer, feeds them to a session tracker and, when a call
 * closes, looks up its calendar event and posts a notification. A click on that notification hands
 * the stored prompt to the plan callback. The work runs in coroutines, so the monitor may be
 * stopped, restarted or destroyed during a wait; a session counter and guarded pointers are
 * checked afterwards. Nothing is polled until `start()` or one of the setters has led to a
 * decision to monitor.
 */
#include "suggestions/MeetingEndMonitor.h"

#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/notifications/ActionNotifications.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFuture>

#include <QCoroFuture>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcMeetingEnd, "tamsorvell.pravel.MeetingEnd")

using namespace Qt::StringLiterals;
using MeetingEndLogic::CalendarCandidate;
using MeetingEndLogic::EndedCall;

namespace {

// The desktop notification standard reserves this key for a click on the notification itself.
const QString kDefaultAction = u"default"_s;

// A set has no fixed order; sorting keeps the log line the same for the same applications.
QString sortedList(const QSet<QString> &apps)
{
    QStringList list(apps.cbegin(), apps.cend());
    std::sort(list.begin(), list.end());
    return list.join(u", "_s);
}

} // namespace

// Sets up the timer without starting it; `updateMonitoring()` does that once the conditions hold.
MeetingEndMonitor::MeetingEndMonitor(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    m_timer.setInterval(pollInterval);
    // The wake-ups may be grouped with others; a poll a little late changes nothing.
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { QCoro::connect(poll(), this, [] {}); });
    if (m_deps.notifications)
        connect(m_deps.notifications, &ActionNotifications::actionInvoked, this, &MeetingEndMonitor::handleAction);
}

MeetingEndMonitor::~MeetingEndMonitor() = default;

// Built on the first call and owned by the application object, which must therefore exist by then.
// With the default validation answering false, `start()` alone begins no polling;
// `setNotesValidated()` has to supply a real check first.
MeetingEndMonitor &MeetingEndMonitor::shared()
{
    static MeetingEndMonitor *monitor = [] {
        auto *notifications = new ActionNotifications(QDBusConnection::sessionBus());
        Dependencies deps;
        deps.settings = &Settings::shared();
        // The notes connection reports no validated credential until its workspace is built.
        deps.notesValidated = [] { return false; };
        deps.signedIn = [] {
            const AuthManager &auth = AuthManager::shared();
            return auth.isAuthenticated() || !auth.isBackendConfigured();
        };
        deps.recorders = [] { return MicrophoneRecorders::list(); };
        deps.identifierOfProcess = [](qint32 pid) {
            X11ScreenPlatform platform;
            const std::optional<RunningApplication> application = platform.runningApplication(pid);
            return application ? application->identifier : QString();
        };
        deps.hasCalendar = [] { return KeychainStore::googleAccountFacts().has_value(); };
        deps.now = [] { return QDateTime::currentDateTimeUtc(); };
        deps.timeZone = [] { return QTimeZone::systemTimeZone(); };
        deps.notifications = notifications;
        deps.ownPid = qint32(QCoreApplication::applicationPid());
        auto *made = new MeetingEndMonitor(std::move(deps), qApp);
        // The notifier is made first because the dependencies need its pointer, and is then handed
        // to the monitor so that the two are destroyed together.
        notifications->setParent(made);
        return made;
    }();
    return *monitor;
}

void MeetingEndMonitor::setCalendarEvents(std::function<QCoro::Task<Events>(QDateTime, QDateTime, QTimeZone)> listEvents)
{
    m_deps.listEvents = std::move(listEvents);
    updateMonitoringSoon();
}

void MeetingEndMonitor::setNotesValidated(std::function<bool()> validated)
{
    m_deps.notesValidated = std::move(validated);
    updateMonitoringSoon();
}

void MeetingEndMonitor::start()
{
    updateMonitoring();
}

bool MeetingEndMonitor::followUpsEnabled() const
{
    Settings &settings = m_deps.settings ? *m_deps.settings : Settings::shared();
    return settings.value(SettingsKeys::planFollowUpsAfterCalls);
}

bool MeetingEndMonitor::shouldMonitor() const
{
    // The option is tested first, so while it is off neither callback runs. An unset callback
    // counts as a failed condition.
    return followUpsEnabled() && m_deps.notesValidated && m_deps.notesValidated() && m_deps.signedIn
        && m_deps.signedIn();
}

void MeetingEndMonitor::updateMonitoring()
{
    if (shouldMonitor()) {
        // Already running: returning here keeps the current session, so repeated calls during a
        // call do not lose its start time.
        if (m_timer.isActive())
            return;
        // Both starting and stopping advance the counter and clear the tracker. A poll still
        // waiting from before then sees a different number, and a call in progress at a stop is
        // forgotten without an offer.
        ++m_session;
        m_tracker = MeetingEndLogic::SessionTracker();
        m_timer.start();
        qCInfo(lcMeetingEnd, "Call monitoring started.");
        // Asks the notification server early; the answer is read again when an offer is due.
        if (m_deps.notifications)
            QCoro::connect(m_deps.notifications->supportsActions(), this, [](bool) {});
        return;
    }
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    ++m_session;
    m_tracker = MeetingEndLogic::SessionTracker();
    qCInfo(lcMeetingEnd, "Call monitoring stopped.");
}

void MeetingEndMonitor::updateMonitoringSoon()
{
    // Several requests in one turn each queue a check, which does no harm because
    // `updateMonitoring()` changes nothing when the timer is already in the right state.
    QTimer::singleShot(0, this, &MeetingEndMonitor::updateMonitoring);
}

QCoro::Task<QSet<QString>> MeetingEndMonitor::activeMicrophoneApps()
{
    QSet<QString> active;
    if (!m_deps.recorders)
        co_return active;
    QPointer<MeetingEndMonitor> self(this);
    // The worker thread gets its own copy of the function, so it does not reach into the monitor,
    // which may be destroyed while the list is being read.
    auto list = m_deps.recorders;
    QFuture<QList<MicrophoneRecorders::Recorder>> listing = QtConcurrent::run([list] { return list(); });
    const QList<MicrophoneRecorders::Recorder> recorders = co_await listing;
    if (!self)
        co_return active;
    for (const MicrophoneRecorders::Recorder &recorder : recorders) {
        // This application's own dictation never counts as a call.
        if (recorder.pid != 0 && recorder.pid == m_deps.ownPid)
            continue;
        // The stream's own application id is preferred, then the binary's name; the process lookup
        // is the last resort, made just for streams that carry neither.
        QString identifier = recorder.applicationId;
        if (identifier.isEmpty())
            identifier = recorder.processBinary;
        if (identifier.isEmpty() && recorder.pid > 0 && m_deps.identifierOfProcess)
            identifier = m_deps.identifierOfProcess(recorder.pid);
        // Lowering before the insert makes two spellings of one identifier a single entry.
        identifier = identifier.toLower();
        if (!identifier.isEmpty() && MeetingEndLogic::isCallApp(identifier))
            active.insert(identifier);
    }
    co_return active;
}

QCoro::Task<void> MeetingEndMonitor::poll()
{
    // The conditions are read again at each tick, so a change that nobody announced still stops
    // the timer within one interval.
    if (!shouldMonitor()) {
        updateMonitoring();
        co_return;
    }
    // Listing may take longer than the interval; a tick that arrives meanwhile is dropped, so two
    // polls do not update the tracker out of order.
    if (m_polling)
        co_return;
    m_polling = true;
    QPointer<MeetingEndMonitor> self(this);
    const quint64 session = m_session;
    auto listing = activeMicrophoneApps();
    const QSet<QString> active = co_await listing;
    if (!self)
        co_return;
    // Cleared before the session check below. Were it cleared after, an early return would leave
    // it set and block later polls.
    m_polling = false;
    // A stop (or a stop and a new start) while the list was read drops what it found.
    if (session != m_session || !m_timer.isActive())
        co_return;
    // Taken before the update, which may open or close the session; comparing the two states is
    // what tells a start or a too-short end from an ordinary poll.
    const bool wasIdle = m_tracker.isIdle();
    if (wasIdle && !active.isEmpty())
        qCInfo(lcMeetingEnd, "Call started in %s.", qPrintable(sortedList(active)));
    const QDateTime now = m_deps.now ? m_deps.now() : QDateTime::currentDateTimeUtc();
    const std::optional<EndedCall> ended = m_tracker.update(active, now);
    if (ended) {
        // Whole minutes, rounded down: a call of 239 seconds is logged as 3 while the offer's text
        // says 4.
        qCInfo(lcMeetingEnd, "Call ended after %lld min.", ended->start.secsTo(ended->end) / 60);
        // Not awaited, so the poll ends without waiting for the calendar or the notification
        // server. The call is passed by value because `ended` is gone once this coroutine returns.
        QCoro::connect(offerFollowUp(*ended), this, [] {});
    } else if (!wasIdle && m_tracker.isIdle()) {
        qCInfo(lcMeetingEnd, "Call ended but was shorter than the minimum; no follow-up offered.");
    }
}

QCoro::Task<std::optional<CalendarCandidate>> MeetingEndMonitor::calendarCandidate(EndedCall call)
{
    // Without a connected account or an event source there is no match, and the offer is still
    // made, worded without a title.
    if (!m_deps.hasCalendar || !m_deps.hasCalendar() || !m_deps.listEvents)
        co_return std::nullopt;
    const QTimeZone zone = m_deps.timeZone ? m_deps.timeZone() : QTimeZone::systemTimeZone();
    Events events;
    try {
        // Asks for a wider span than the call, 30 minutes before to 10 after: a call from 10:05 to
        // 10:35 asks for 9:35 to 10:45. The match below still uses the call's real times, so the
        // margin alone cannot make an event win.
        auto listing = m_deps.listEvents(
            call.start.addSecs(-calendarLeadSeconds), call.end.addSecs(calendarTrailSeconds), zone);
        events = co_await listing;
    } catch (const std::exception &error) {
        // A failed lookup costs the offer its title and guests, not the offer itself.
        qCWarning(lcMeetingEnd, "Calendar lookup failed: %s", error.what());
        co_return std::nullopt;
    }
    QList<CalendarCandidate> candidates;
    for (const GoogleToolLogic::CalendarEvent &event : std::as_const(events)) {
        CalendarCandidate candidate { event.title, event.start, event.end, event.allDay, {} };
        for (const GoogleToolLogic::Attendee &attendee : event.attendees) {
            if (!attendee.isSelf)
                candidate.guests.append(attendee.displayName.value_or(attendee.email));
        }
        candidates.append(candidate);
    }
    co_return MeetingEndLogic::bestMatch(call, candidates);
}

QCoro::Task<void> MeetingEndMonitor::offerFollowUp(EndedCall call)
{
    QPointer<MeetingEndMonitor> self(this);
    auto lookingUp = calendarCandidate(call);
    const std::optional<CalendarCandidate> event = co_await lookingUp;
    if (!self)
        co_return;
    const QTimeZone zone = m_deps.timeZone ? m_deps.timeZone() : QTimeZone::systemTimeZone();
    const MeetingEndLogic::Request request = MeetingEndLogic::request(call, event, zone, QLocale());
    ActionNotifications *notifications = m_deps.notifications;
    bool granted = false;
    if (notifications) {
        auto asking = notifications->supportsActions();
        granted = co_await asking;
    }
    // Covers the wait for the server's answer. Past the next check the notifier is known to be
    // non-null, since `granted` can become true only where it was asked.
    if (!self)
        co_return;
    if (!granted) {
        qCWarning(lcMeetingEnd, "Notifications not allowed; skipping the follow-up offer.");
        co_return;
    }
    ActionNotifications::Notice notice;
    notice.title = request.notificationTitle;
    notice.body = request.notificationBody;
    // One action: the body's click, labelled. Servers that draw the default action as a button draw
    // one "Plan follow-ups"; a second action of the same words drew two identical buttons.
    notice.actions = { { kDefaultAction, u"Plan follow-ups"_s } };
    // Zero before the first offer, which asks for a new notification; later the previous offer is
    // replaced, so one is on display at a time.
    notice.replacesId = m_offerId;
    notice.soundName = u"message-new-instant"_s;
    auto showing = notifications->notify(notice);
    const std::optional<quint32> id = co_await showing;
    if (!self || !id)
        co_return; // a notification that could not be shown is not retried
    // The id and the texts are stored together, after the server has given the id, because
    // `handleAction()` uses the id to decide whether a click belongs to these texts.
    m_offerId = *id;
    m_offer = std::pair { request.prompt, request.displayText };
    Q_EMIT offerPosted(*id);
}

void MeetingEndMonitor::handleAction(quint32 id, const QString &actionKey)
{
    // Clicks on other notifications, or on an offer since replaced, carry a different id. Zero
    // means that no offer has been posted yet.
    if (id == 0 || id != m_offerId || !m_offer)
        return;
    if (actionKey != kDefaultAction && actionKey != planActionKey)
        return;
    // Runs once: a second click on the same offer does nothing.
    const auto [prompt, displayText] = *std::exchange(m_offer, std::nullopt);
    // The plan runs a turn later, after the notifier's signal has returned. The texts are captured
    // by value because the stored offer is already cleared.
    QPointer<MeetingEndMonitor> self(this);
    QTimer::singleShot(0, this, [self, prompt, displayText] {
        if (!self)
            return;
        if (self->onPlanRequested)
            self->onPlanRequested(prompt, displayText);
        Q_EMIT self->planRequested();
    });
}
