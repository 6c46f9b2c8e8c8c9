// Notices when the user's call ends and offers to plan the follow-ups: while the option is on, the
// notes connection is validated and the user is signed in, it polls every 10 seconds which call
// applications record from the microphone; a call of three minutes or more that ends gets a
// notification whose body or "Plan follow-ups" action runs a prepared prompt in the panel.
#pragma once

#include "conversation/ReviewFlowDrafts.h"
#include "platform/audio/MicrophoneRecorders.h"
#include "suggestions/MeetingEndLogic.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <QCoroTask>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcMeetingEnd)

class ActionNotifications;
class Settings;

/// @brief The call monitor. Main thread; one process-wide instance, `shared()`.
class MeetingEndMonitor : public QObject {
    Q_OBJECT

public:
    using Events = QList<GoogleToolLogic::CalendarEvent>;

    /// What the monitor reads; the composition root and the tests fill it.
    struct Dependencies {
        Settings *settings = nullptr;
        /// Whether the notes connection's credential is validated; unset answers false.
        std::function<bool()> notesValidated;
        /// Signed in, or no account backend; unset answers false.
        std::function<bool()> signedIn;
        /// The live recording streams; runs off the main thread.
        std::function<QList<MicrophoneRecorders::Recorder>()> recorders;
        /// The identifier of a running process (from its windows); empty when unknown.
        std::function<QString(qint32)> identifierOfProcess;
        /// Whether a calendar account is connected.
        std::function<bool()> hasCalendar;
        /// The primary calendar's events in a span; throws with the sentence to log.
        std::function<QCoro::Task<Events>(QDateTime, QDateTime, QTimeZone)> listEvents;
        std::function<QDateTime()> now;
        std::function<QTimeZone()> timeZone;
        ActionNotifications *notifications = nullptr;
        qint32 ownPid = 0;
    };

    static constexpr std::chrono::milliseconds pollInterval { 10000 };
    static constexpr qint64 calendarLeadSeconds = 1800;
    static constexpr qint64 calendarTrailSeconds = 600;
    inline static const QString planActionKey = QStringLiteral("planFollowUps");

    explicit MeetingEndMonitor(Dependencies dependencies, QObject *parent = nullptr);
    ~MeetingEndMonitor() override;

    /// The application's monitor over the real sound server, notification server and calendar.
    static MeetingEndMonitor &shared();

    /// Runs an accepted offer: the prompt and the text the conversation shows. Unset: nothing runs.
    std::function<void(QString, QString)> onPlanRequested;

    /// Replaces the notes connection's validation (the port its workspace fills); re-decides a turn later.
    void setNotesValidated(std::function<bool()> validated);
    /// The calendar's events (the composition root sets Google's; unset: no meeting is watched).
    void setCalendarEvents(std::function<QCoro::Task<Events>(QDateTime, QDateTime, QTimeZone)> listEvents);
    [[nodiscard]] bool hasCalendarEvents() const { return bool(m_deps.listEvents); }
    /// Begins: decides once now whether to monitor.
    void start();
    /// Monitors when the option, the notes validation and sign-in all hold; stops otherwise.
    void updateMonitoring();
    /// The same a turn of the event loop later (for change signals).
    void updateMonitoringSoon();
    /// One poll of the microphone (the timer's tick).
    QCoro::Task<void> poll();

    [[nodiscard]] bool isMonitoring() const { return m_timer.isActive(); }
    [[nodiscard]] const MeetingEndLogic::SessionTracker &tracker() const { return m_tracker; }
    /// The identifiers of the call applications recording now, without this process.
    QCoro::Task<QSet<QString>> activeMicrophoneApps();
    /// Looks up the event, composes the offer and posts it.
    QCoro::Task<void> offerFollowUp(MeetingEndLogic::EndedCall call);

Q_SIGNALS:
    /// An offer was posted (for those who watch it; carries nothing of its text).
    void offerPosted(quint32 notificationId);
    /// An offer was handed to `onPlanRequested`.
    void planRequested();

private:
    [[nodiscard]] bool followUpsEnabled() const;
    [[nodiscard]] bool shouldMonitor() const;
    QCoro::Task<std::optional<MeetingEndLogic::CalendarCandidate>> calendarCandidate(MeetingEndLogic::EndedCall call);
    void handleAction(quint32 id, const QString &actionKey);

    Dependencies m_deps;
    MeetingEndLogic::SessionTracker m_tracker;
    QTimer m_timer;
    bool m_polling = false;
    /// Counts starts, so a poll that outlives a stop writes nothing.
    quint64 m_session = 0;
    /// The last offer, kept in the process by its notification id.
    quint32 m_offerId = 0;
    std::optional<std::pair<QString, QString>> m_offer;
};
