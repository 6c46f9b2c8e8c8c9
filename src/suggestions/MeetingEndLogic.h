// The rules behind the after-call follow-up offer: call sessions from microphone polls, call
// applications by identifier, the calendar event the call most likely was, and the offer's texts.
// Pure: the clock, the calendar and the locale are passed in.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <optional>

namespace MeetingEndLogic {

/// A session closes at the first quiet poll at least this long after the last active one.
inline constexpr qint64 quietSeconds = 30;
/// The shortest closed session reported as an ended call.
inline constexpr qint64 minimumCallSeconds = 180;
/// The most guests named in the prompt.
inline constexpr int maxGuests = 6;

/// A closed session.
struct EndedCall {
    QDateTime start;
    /// The last poll that saw microphone use, not the moment the end was noticed.
    QDateTime end;
    QSet<QString> apps;
    friend bool operator==(const EndedCall &, const EndedCall &) = default;
};

/// @brief The current call session; both times absent while idle.
struct SessionTracker {
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> lastActiveAt;
    QSet<QString> apps;
    friend bool operator==(const SessionTracker &, const SessionTracker &) = default;

    [[nodiscard]] bool isIdle() const { return !startedAt || !lastActiveAt; }
    /// Feeds one poll: the call applications using the microphone at `now`. Returns the call this
    /// poll closes when it lasted at least three minutes.
    std::optional<EndedCall> update(const QSet<QString> &activeApps, const QDateTime &now);
};

/// A calendar event reduced to what matching and wording need.
struct CalendarCandidate {
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    /// The other attendees in order, each by display name, else by e-mail address.
    QStringList guests;
    friend bool operator==(const CalendarCandidate &, const CalendarCandidate &) = default;
};

/// The follow-up offer.
struct Request {
    /// What the conversation shows as the user's request.
    QString displayText;
    QString prompt;
    QString notificationTitle;
    QString notificationBody;
    friend bool operator==(const Request &, const Request &) = default;
};

/// The lower-case fragments of call applications' identifiers.
[[nodiscard]] const QStringList &callAppMarkers();
/// Whether the identifier, lower-cased, holds a call-application marker.
[[nodiscard]] bool isCallApp(const QString &identifier);
/// The timed event that overlaps the call most; the first of equals; none without overlap.
[[nodiscard]] std::optional<CalendarCandidate> bestMatch(const EndedCall &call, const QList<CalendarCandidate> &among);
/// The offer's texts, times shown in `zone` in the locale's short time format.
[[nodiscard]] Request request(const EndedCall &call, const std::optional<CalendarCandidate> &event,
    const QTimeZone &zone, const QLocale &locale);

} // namespace MeetingEndLogic
