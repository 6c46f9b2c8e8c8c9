// The schedule dock's model: the one shown day and its Google Calendar events, kept current while
// the dock is on screen, and the user's changes written back to Google at once.
#pragma once

#include "docks/schedule/ScheduleDayLogic.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcSchedule)

class Clock;
class EventBus;

/// @brief The shown day and its events (main thread). A load result for another day than the one
/// shown is dropped; loads within 60 s of the last confirmation are skipped unless forced; the day
/// is polled every 120 s only while the dock is visible. The writes change nothing until Google
/// has answered, and post no calendar change of their own.
class ScheduleStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QDateTime day READ day NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY changed)
    Q_PROPERTY(int refreshTick READ refreshTick NOTIFY changed)
    Q_PROPERTY(int revealTick READ revealTick NOTIFY changed)

public:
    using CalendarEvent = GoogleToolLogic::CalendarEvent;
    static constexpr std::chrono::seconds freshness { 60 };
    static constexpr std::chrono::seconds pollInterval { 120 };

    struct Services {
        Clock *clock = nullptr; ///< none: the system clock
        EventBus *bus = nullptr; ///< none: EventBus::shared()
        /// Whether a Google account is stored; unset reads the keyring's kept account facts.
        std::function<bool()> hasAccount;
        /// The zone days are shown in; unset: the system zone.
        std::function<QTimeZone()> zone;
    };

    explicit ScheduleStore(Services services, QObject *parent = nullptr);
    ~ScheduleStore() override;

    /// The application's store, made over the shared services on first use.
    [[nodiscard]] static ScheduleStore &shared();

    [[nodiscard]] const QDateTime &day() const { return m_day; }
    [[nodiscard]] const QList<CalendarEvent> &events() const { return m_events; }
    /// The last load stopped at the listing's bound (events or requests) with more in the day.
    [[nodiscard]] bool hasMoreEvents() const { return m_hasMoreEvents; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QString errorText() const { return m_errorMessage.value_or(QString()); }
    [[nodiscard]] const std::optional<QDateTime> &lastRefreshed() const { return m_lastRefreshed; }
    [[nodiscard]] int refreshTick() const { return m_refreshTick; }
    [[nodiscard]] int revealTick() const { return m_revealTick; }
    [[nodiscard]] bool isVisible() const { return m_isVisible; }
    [[nodiscard]] bool isPolling() const { return m_poll.isRunning(); }
    /// A Google account is stored (the kept account facts).
    [[nodiscard]] bool hasGoogleAccount() const { return hasAccount(); }

    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] QTimeZone zone() const;
    [[nodiscard]] ScheduleDayLogic::DayWindow window() const;

    /// "Today", "Tomorrow", "Yesterday", else the short date.
    [[nodiscard]] QString dayTitle() const;
    /// The booked summary, after the short date and a middle dot within a day of today.
    [[nodiscard]] QString dayLine() const;

    /// Shows the day that contains `date` (nothing when it is the shown day).
    void showDay(const QDateTime &date);
    /// Shows the day `days` calendar days after the shown one.
    void moveDay(int days);
    /// The dock was revealed (true) or concealed (false).
    void setVisible(bool visible);
    /// Loads the shown day; unforced, nothing within 60 s of the last confirmation.
    void reload(bool force);
    /// Sign-out: nothing shown, no poll, today again.
    void reset();

    /// Creates the drafted event; none when created, else the sentence to show (a validation
    /// sentence is returned before anything is sent).
    QCoro::Task<std::optional<QString>> create(ScheduleDayLogic::Draft draft);
    /// Saves the drafted change; guests are notified only when the guest set changed.
    QCoro::Task<std::optional<QString>> update(ScheduleDayLogic::Draft draft);
    /// Sends a reply; none when saved, else the sentence to show.
    QCoro::Task<std::optional<QString>> respond(CalendarEvent event, GoogleToolLogic::Attendee::Reply reply);
    /// Deletes the event; none when deleted, else the sentence to show.
    QCoro::Task<std::optional<QString>> deleteEvent(QString eventID);
Q_SIGNALS:
    void changed();

private:
    /// PATCHes the event with `patch` (sendUpdates "all" when `notify`); none when saved.
    QCoro::Task<std::optional<QString>> patchEvent(QString eventID, QJsonObject patch, bool notify, bool logFailure);
    QCoro::Task<void> loadDay(ScheduleDayLogic::DayWindow window, int generation, std::stop_token stop);
    void startPolling();
    void applySaved(const CalendarEvent &event);
    void removeEvent(const QString &id);
    [[nodiscard]] bool hasAccount() const;
    [[nodiscard]] Clock &clock() const;

    Services m_services;
    QDateTime m_day;
    QList<CalendarEvent> m_events;
    bool m_hasMoreEvents = false;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QDateTime> m_lastRefreshed;
    int m_refreshTick = 0;
    int m_revealTick = 0;
    TaskHandle m_poll;
    TaskHandle m_refresh;
    int m_refreshGeneration = 0;
    bool m_isVisible = false;
    QMetaObject::Connection m_observer;
};
