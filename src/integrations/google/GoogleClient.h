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
    enum class Kind { preconditionFailed, http, attachment, notConnected, reconnectRequired, forbidden, notFound,
        malformedResponse };

    [[nodiscard]] static GoogleAPIError preconditionFailed(const QString &message);
    [[nodiscard]] static GoogleAPIError http(int status, const QString &message);
    [[nodiscard]] static GoogleAPIError attachment(const QString &message);
    [[nodiscard]] static GoogleAPIError of(Kind kind);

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
inline constexpr int listPageSize = 25;
inline constexpr qsizetype errorBodyCharacters = 300;

[[nodiscard]] QUrl eventsURL();
[[nodiscard]] QUrl gmailSendURL();
[[nodiscard]] QUrl gmailUploadURL();

/// The reply of an authorized request: the body of a 2xx answer. Throws GoogleAPIError, a
/// transport error, or a refresh failure other than revocation.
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
