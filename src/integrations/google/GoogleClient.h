// The one path to Google's Calendar and Gmail APIs with the connected account: token refresh,
// one recovery from an expired token and from a stale precondition, and errors worded for the user.
#pragma once

#include "conversation/ReviewFlowStates.h"
#include "account/KeychainStoreRecords.h"
#include "integrations/google/GoogleEventLogic.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoroTask>

class Clock;

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <variant>

/// Reads the keyring item "google-account" at every call, writes a refreshed record back and
/// deletes the item when Google has revoked access. Hosts come from Endpoints::shared()
/// (googleCalendar, gmail). Main thread only. Nothing here logs a token, an address or a text.
namespace GoogleClient {

/// @brief A failed request, with the sentence the user sees as `what()`.
class GoogleAPIError : public std::exception {
public:
    enum class Kind {
        preconditionFailed,
        http,
        attachment,
        notConnected,
        reconnectRequired,
        forbidden,
        notFound,
        malformedResponse,
        rateLimited,
        /// A write went out and no answer came back: it may have been carried out.
        noAnswer,
    };

    [[nodiscard]] static GoogleAPIError preconditionFailed(const QString &message);
    [[nodiscard]] static GoogleAPIError http(int status, const QString &message);
    [[nodiscard]] static GoogleAPIError attachment(const QString &message);
    /// `retryAfter`: the seconds Google asked to wait, when it said.
    [[nodiscard]] static GoogleAPIError rateLimited(std::optional<double> retryAfter);
    [[nodiscard]] static GoogleAPIError of(Kind kind);
    /// `service`: the one to check, "Gmail" or "Google Calendar".
    [[nodiscard]] static GoogleAPIError noAnswer(const QString &service);

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] int status() const noexcept { return m_status; }
    [[nodiscard]] QString description() const;
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    GoogleAPIError(Kind kind, int status, const QString &message);

    Kind m_kind;
    int m_status = 0;
    QString m_message;
    std::string m_what;
};

/// @brief A JSON body, sent as "application/json".
struct JsonBody {
    QJsonObject object;
};
/// @brief Bytes with their own content type.
struct RawBody {
    QByteArray bytes;
    QByteArray contentType;
};
using RequestBody = std::variant<std::monostate, JsonBody, RawBody>;

inline constexpr std::chrono::seconds refreshMargin { 60 };
inline constexpr std::chrono::seconds requestTimeout { 20 };
inline constexpr std::chrono::milliseconds preconditionPause { 400 };
/// An event listing follows "nextPageToken": pages of this many events, at most `listMaxPages`
/// requests and `listEventBound` events.
inline constexpr int listPageSize = 100;
inline constexpr int listMaxPages = 5;
inline constexpr int listEventBound = 250;
inline constexpr qsizetype errorBodyCharacters = 300;

[[nodiscard]] QUrl eventsURL();
[[nodiscard]] QUrl gmailSendURL();
[[nodiscard]] QUrl gmailUploadURL();

/// The clock of the rate-limit waits (none: the system clock); tests install a manual one.
void setClock(Clock *clock);

/// The reply of an authorized request: the body of a 2xx answer. A GET is sent again once after a
/// lost connection; any other method is a write, sent exactly once, whose lost answer throws
/// GoogleAPIError::Kind::noAnswer. A 429, or a 403 whose reason is "rateLimitExceeded" or
/// "userRateLimitExceeded", is waited out as Google tells (at most twice, 15 seconds each) and sent
/// again. Throws GoogleAPIError, a transport error, or a refresh failure other than revocation.
QCoro::Task<QByteArray> perform(QByteArray method, QUrl url, RequestBody body = {});
/// The stored access token, refreshed first when forced or when it expires within 60 seconds.
QCoro::Task<QString> validAccessToken(bool forceRefresh);
/// Google's error message with its sorted unique reasons, else the body's first 300 characters;
/// masked.
[[nodiscard]] QString errorMessage(const QByteArray &body);
/// The one-event address; throws `malformedResponse`.
[[nodiscard]] QUrl eventURL(const QString &eventID);
/// `url` with "sendUpdates" (when given) and "conferenceDataVersion=1" (when the request holds
/// "conferenceData") appended.
[[nodiscard]] QUrl eventRequestURL(const QUrl &url, const std::optional<QString> &sendUpdates, const QJsonObject &request);

/// The stored account, when it reads.
[[nodiscard]] std::optional<KeychainStore::GoogleAccount> storedAccount();

/// @brief The events of a window, and whether a bound left more in the calendar.
struct EventListing {
    QList<GoogleToolLogic::CalendarEvent> events;
    bool more = false;
};
/// The window's events in start order, page after page up to the bounds.
QCoro::Task<EventListing> listEventPages(QDateTime start, QDateTime end, QTimeZone zone);
/// The events of `listEventPages`.
QCoro::Task<QList<GoogleToolLogic::CalendarEvent>> listEvents(QDateTime start, QDateTime end, QTimeZone zone);
QCoro::Task<GoogleToolLogic::CalendarEvent> getEvent(QString eventID, QTimeZone zone);
QCoro::Task<GoogleToolLogic::CalendarEvent> createEvent(QJsonObject event, std::optional<QString> sendUpdates, QTimeZone zone);
/// PATCHes the event and reads the reply; throws `malformedResponse` when it does not read.
QCoro::Task<GoogleToolLogic::CalendarEvent> updateEvent(
    QString eventID, QJsonObject patch, std::optional<QString> sendUpdates, QTimeZone zone);
/// An event that is already gone counts as deleted.
QCoro::Task<void> deleteEvent(QString eventID);
/// Sends the message and gives Gmail's message id. Attachment sizes are checked before any file
/// is read, and reading stops at the limit.
QCoro::Task<QString> sendEmail(QStringList to, QStringList cc, QString subject, QString body,
    QList<EmailAttachment> attachments);

} // namespace GoogleClient
