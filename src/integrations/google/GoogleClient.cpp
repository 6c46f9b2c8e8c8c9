/*
 * Talks to Google Calendar and Gmail on behalf of the one account kept in the keychain. The public
 * operations build a URL and body, pass them to perform and read the JSON that comes back. perform
 * gets a token from validAccessToken, sends through sendOnce, and decides from the status whether
 * to return, refresh the token, wait and resend, or throw. The stored account and the replaceable
 * clock are the shared state: a refresh rewrites the account, and a lost authorisation deletes it.
 * API failures surface as GoogleAPIError, while other transport and OAuth errors pass through.
 */
#include "integrations/google/GoogleClient.h"

#include "account/KeychainStore.h"
#include "account/PrivacyRedactor.h"
#include "base/Endpoints.h"
#include "base/async/Clock.h"
#include "base/text/Graphemes.h"
#include "base/text/ForeignText.h"
#include "base/text/TextHelpers.h"
#include "integrations/RateLimitWait.h"
#include "integrations/google/EmailAttachments.h"
#include "integrations/google/GoogleMessageLogic.h"
#include "integrations/google/GoogleOAuth.h"
#include "models/RequestErrorText.h"
#include "models/Transport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QSet>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace GoogleClient {

namespace {

const QString googleAccountItem = QString(KeychainStore::googleAccountItem);

// Null stands for the system clock. The pointer is not owned, so an installed clock must outlive
// the requests that use it.
Clock *installedClock = nullptr;

Clock &clock()
{
    return installedClock ? *installedClock : systemClock();
}

// Gives none for invalid JSON and also for valid JSON of another kind, such as an array, so
// callers need a single check.
std::optional<QJsonObject> clientJsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

struct Attempt {
    QByteArray body;
    int status = 0;
    QByteArray retryAfter;
};

/// A 429, or a 403 that names a rate limit rather than a missing permission.
bool isRateLimited(const Attempt &attempt)
{
    if (attempt.status == 429)
        return true;
    if (attempt.status != 403)
        return false;
    // Google uses 403 for missing permission and for exhausted quota alike, and only
    // error.errors[].reason tells them apart. A body that is not a JSON object yields no reasons
    // and so counts as a permission failure.
    const auto object = clientJsonObject(attempt.body);
    for (const QJsonValue &entry :
        object ? object->value(u"error"_s).toObject().value(u"errors"_s).toArray() : QJsonArray()) {
        const QString reason = entry.toObject().value(u"reason"_s).toString();
        if (reason == u"rateLimitExceeded" || reason == u"userRateLimitExceeded")
            return true;
    }
    return false;
}

// Makes one authorised request and reports the status without judging it; perform does that.
// Everything is taken by value so that it lives in the coroutine while the network is awaited.
QCoro::Task<Attempt> sendOnce(QByteArray method, QUrl url, RequestBody body, QString token)
{
    HttpRequest request = HttpRequest::make(std::move(url), method);
    request.request.setTransferTimeout(int(std::chrono::milliseconds(requestTimeout).count()));
    // No answer of the API is larger than the largest message it takes.
    request.maxBodyBytes = EmailAttachments::maxTotalBytes;
    // The token goes to the API host only: no redirect elsewhere is followed.
    request.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("Accept", "application/json");
    request.setHeader("User-Agent", "Quorvel");
    // A body that is neither JSON nor raw bytes, as for GET and DELETE, leaves the request without
    // content and Content-Type.
    if (const auto *json = std::get_if<JsonBody>(&body)) {
        request.body = QJsonDocument(json->object).toJson(QJsonDocument::Compact);
        request.setHeader("Content-Type", "application/json");
    } else if (const auto *raw = std::get_if<RawBody>(&body)) {
        request.body = raw->bytes;
        request.setHeader("Content-Type", raw->contentType);
    }
    // Has to be read before the request is moved away below. The upload path contains "gmail/v1/"
    // as well, so both ways of sending mail are recognised.
    const bool mails = request.url().path().contains(u"gmail/v1/"_s);
    HttpReply reply;
    try {
        reply = co_await sendRetryingIdempotent(std::move(request));
    } catch (const TransportError &failure) {
        // Once the request has gone out, a lost answer leaves open whether it took effect, so this
        // case gets an error of its own that names the service. Other transport failures are
        // passed on unchanged.
        if (failure.code() == TransportError::Code::lostAfterSending)
            throw GoogleAPIError::noAnswer(mails ? u"Gmail"_s : u"Google Calendar"_s);
        throw;
    }
    co_return Attempt { reply.body, reply.response.status, reply.response.header("Retry-After") };
}

[[noreturn]] void failStatus(int status, const QByteArray &body)
{
    if (status == 403)
        throw GoogleAPIError::of(GoogleAPIError::Kind::forbidden);
    // 410 means the item is already gone and is treated like 404. deleteEvent relies on this to
    // count such an event as deleted.
    if (status == 404 || status == 410)
        throw GoogleAPIError::of(GoogleAPIError::Kind::notFound);
    if (status == 412)
        throw GoogleAPIError::preconditionFailed(errorMessage(body));
    throw GoogleAPIError::http(status, errorMessage(body));
}

[[noreturn]] void failReconnect()
{
    // Deleting the account makes later calls fail at once with notConnected instead of retrying
    // dead credentials.
    KeychainStore::deleteItem(googleAccountItem);
    throw GoogleAPIError::of(GoogleAPIError::Kind::reconnectRequired);
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

std::optional<QString> storedEmail()
{
    const auto account = storedAccount();
    return account ? std::optional<QString>(account->email) : std::nullopt;
}

GoogleToolLogic::CalendarEvent readEvent(const QByteArray &body, const QTimeZone &zone)
{
    const auto object = clientJsonObject(body);
    if (!object)
        throw GoogleAPIError::of(GoogleAPIError::Kind::malformedResponse);
    // An object that does not read as an event is reported the same way as a body that is not
    // JSON.
    auto event = GoogleToolLogic::calendarEventFromJson(*object, zone, storedEmail());
    if (!event)
        throw GoogleAPIError::of(GoogleAPIError::Kind::malformedResponse);
    return *event;
}

QString overLimitText(qint64 total)
{
    return u"The attachments total "_s + EmailAttachments::byteCountText(total) + u", over Gmail's "_s
        + EmailAttachments::byteCountText(EmailAttachments::maxTotalBytes) + u" limit. Remove one and try again."_s;
}

GoogleAPIError unreadableAttachment(const EmailAttachment &attachment)
{
    // Reuses the attachment sentence but wraps it in GoogleAPIError, so sending reports file
    // problems through the same type as its other errors.
    return GoogleAPIError::attachment(
        EmailAttachments::AttachmentError(EmailAttachments::AttachmentError::Kind::unreadable, attachment.filename)
            .description());
}

/// The files read in order, refusing before any read when their sizes pass the limit and
/// stopping as soon as what was read passes it (a file that grew since).
QList<GoogleToolLogic::MessageAttachment> readAttachments(const QList<EmailAttachment> &attachments)
{
    // The first pass only adds up current sizes, which avoids loading megabytes that are bound to
    // be refused.
    qint64 expected = 0;
    for (const EmailAttachment &attachment : attachments) {
        const QFileInfo info(attachment.url.toLocalFile());
        if (!info.isFile())
            throw unreadableAttachment(attachment);
        expected += info.size();
    }
    if (expected > EmailAttachments::maxTotalBytes)
        throw GoogleAPIError::attachment(overLimitText(expected));
    QList<GoogleToolLogic::MessageAttachment> read;
    qint64 total = 0;
    for (const EmailAttachment &attachment : attachments) {
        QFile file(attachment.url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            throw unreadableAttachment(attachment);
        // Asking for one byte more than fits reveals an overrun without loading the whole file.
        // With 26,214,000 bytes read, room is 400 and up to 401 are requested; getting 401 takes
        // the total past the limit.
        const qint64 room = EmailAttachments::maxTotalBytes - total;
        QByteArray data = file.read(room + 1);
        // An empty result is also what an empty file gives, so failure is told by the error state.
        if (file.error() != QFileDevice::NoError)
            throw unreadableAttachment(attachment);
        total += data.size();
        // The read was cut short at room + 1, so the message uses the file's full size instead.
        // The maximum covers a file whose reported size is smaller than what was read.
        if (total > EmailAttachments::maxTotalBytes)
            throw GoogleAPIError::attachment(overLimitText(total - data.size() + std::max(file.size(), qint64(data.size()))));
        read.append({ attachment.filename, attachment.mimeType, std::move(data) });
    }
    return read;
}

QByteArray base64URL(const QByteArray &bytes)
{
    // Gmail's raw field takes the URL-safe alphabet, with "-" and "_" in place of "+" and "/".
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

GoogleAPIError::GoogleAPIError(Kind kind, int status, const QString &message)
    : m_kind(kind)
    , m_status(status)
    , m_message(message)
{
    // Filled in the body because description() reads the kind, status and message, which must be
    // set first.
    m_what = description().toStdString();
}

GoogleAPIError GoogleAPIError::preconditionFailed(const QString &message)
{
    return GoogleAPIError(Kind::preconditionFailed, 412, message);
}
GoogleAPIError GoogleAPIError::http(int status, const QString &message)
{
    return GoogleAPIError(Kind::http, status, message);
}
GoogleAPIError GoogleAPIError::attachment(const QString &message)
{
    return GoogleAPIError(Kind::attachment, 0, message);
}
GoogleAPIError GoogleAPIError::rateLimited(std::optional<double> retryAfter)
{
    QString when = u"in a moment"_s;
    if (retryAfter) {
        // Limits the wait to one day, rounds it, and then raises it to at least one second: 0.3
        // gives "in about 1 second", 2.5 gives 3 seconds and 200,000 gives 86400. Capping before
        // the conversion also keeps a huge value within the integer's range.
        const qint64 n = qint64(std::max(1.0, std::round(std::min(*retryAfter, 86400.0))));
        when = u"in about "_s + QString::number(n) + (n < 2 ? u" second"_s : u" seconds"_s);
    }
    // The message holds only the time phrase, which description() puts after "Try again".
    return GoogleAPIError(Kind::rateLimited, 429, when);
}
GoogleAPIError GoogleAPIError::of(Kind kind)
{
    return GoogleAPIError(kind, 0, {});
}
GoogleAPIError GoogleAPIError::noAnswer(const QString &service)
{
    // Here the message is the service's name, from which description() has the sentence made.
    return GoogleAPIError(Kind::noAnswer, 0, service);
}

QString GoogleAPIError::description() const
{
    // What m_message means depends on the kind: Google's own text, a finished sentence, a time
    // phrase or a service name. Kinds with a fixed sentence ignore it.
    switch (m_kind) {
    case Kind::preconditionFailed:
        return u"Google rejected the change as out of date — the event was modified somewhere else while Quorvel was working on it. Ask again so Quorvel re-reads the event first. ("_s
            + m_message + u')';
    case Kind::http:
        return u"Google returned an error (HTTP %1). "_s.arg(m_status) + m_message;
    case Kind::attachment:
        return m_message;
    case Kind::notConnected:
        return u"Google isn't connected. Connect Google in Settings → Integrations first."_s;
    case Kind::reconnectRequired:
        return u"Google access has expired or was revoked. Reconnect Google in Settings → Integrations."_s;
    case Kind::forbidden:
        return u"Google denied the request — the connected account may be missing Gmail or Calendar permission. Reconnect Google in Settings → Integrations."_s;
    case Kind::notFound:
        return u"That item wasn't found — it may have been moved or already deleted. If it was an email, re-run the search to get a current message id."_s;
    case Kind::malformedResponse:
        return u"Google returned an unexpected response."_s;
    case Kind::rateLimited:
        return u"Google is rate-limiting this account. Try again "_s + m_message + u"."_s;
    case Kind::noAnswer:
        return noAnswerText(m_message);
    }
    return m_message;
}

QUrl eventsURL()
{
    return Endpoints::appending(Endpoints::shared().googleCalendar, u"calendar/v3/calendars/primary/events");
}

QUrl gmailSendURL()
{
    return Endpoints::appending(Endpoints::shared().gmail, u"gmail/v1/users/me/messages/send");
}

QUrl gmailUploadURL()
{
    QUrl url = Endpoints::appending(Endpoints::shared().gmail, u"upload/gmail/v1/users/me/messages/send");
    // A media upload takes the message itself as the request body, where the plain send URL
    // expects it inside JSON.
    url.setQuery(u"uploadType=media"_s);
    return url;
}

void setClock(Clock *clock)
{
    // Passing null brings back the system clock.
    installedClock = clock;
}

std::optional<KeychainStore::GoogleAccount> storedAccount()
{
    const auto data = KeychainStore::readData(googleAccountItem);
    if (!data)
        return std::nullopt;
    return KeychainStore::GoogleAccount::fromJson(*data);
}

// Returns the stored token while it has more than refreshMargin left, otherwise refreshes it and
// stores the result. forceRefresh skips the expiry test, for a token the server refused although
// it still looked current.
QCoro::Task<QString> validAccessToken(bool forceRefresh)
{
    const auto account = storedAccount();
    if (!account)
        throw GoogleAPIError::of(GoogleAPIError::Kind::notConnected);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!forceRefresh && now.msecsTo(account->expiresAt) > std::chrono::milliseconds(refreshMargin).count())
        co_return account->accessToken;
    std::optional<KeychainStore::GoogleAccount> refreshed;
    try {
        refreshed = co_await GoogleOAuth::refresh(*account);
    } catch (const GoogleOAuth::OAuthError &error) {
        // Only a revoked grant discards the account. After any other OAuth failure it stays
        // stored, so a later call can try the refresh again.
        if (error.kind() == GoogleOAuth::OAuthError::Kind::revoked)
            failReconnect();
        throw;
    }
    // Stored before returning, so that the next request starts from the new token instead of
    // refreshing again.
    KeychainStore::save(refreshed->toJson(), googleAccountItem);
    co_return refreshed->accessToken;
}

// Sends until an answer settles the matter. Each reason to resend has its own bound: one token
// refresh, one pause after a 412, and RateLimitWait::maxWaits waits for rate limits, so the loop
// ends. For example, 401, then 429, then 200 means a refresh, a wait, and the third body returned.
QCoro::Task<QByteArray> perform(QByteArray method, QUrl url, RequestBody body)
{
    // A 412 is retried only for methods that carry no new event data. For POST and PATCH it goes
    // to the caller, whose change may rest on an outdated copy.
    const bool resendsPrecondition = method == "GET" || method == "DELETE";
    QString token = co_await validAccessToken(false);
    QCoro::Task<Attempt> first = sendOnce(method, url, body, token);
    Attempt attempt = co_await std::move(first);
    bool refreshed = false;
    bool paused = false;
    int waits = 0;
    for (;;) {
        if (isSuccess(attempt.status))
            co_return attempt.body;
        if (attempt.status == 401) {
            // A 401 after a fresh token, or after the 412 pause, is taken as lost access: the
            // stored account is deleted and the user has to reconnect.
            if (refreshed || paused)
                failReconnect();
            refreshed = true;
            token = co_await validAccessToken(true);
        } else if (isRateLimited(attempt)) {
            // A refused request did nothing, so any method is sent again after the wait.
            const std::optional<double> wait = RateLimitWait::retryAfterSeconds(attempt.retryAfter, clock().wallNow());
            // Gives up when the waits are used up or the requested wait is not one that is sat
            // out; the error then passes the server's wait on to the user.
            if (waits >= RateLimitWait::maxWaits || !RateLimitWait::isWaited(wait))
                throw GoogleAPIError::rateLimited(wait);
            ++waits;
            co_await clock().sleep(RateLimitWait::duration(wait));
        } else if (attempt.status == 412 && resendsPrecondition && !paused) {
            paused = true;
            // The pause runs out even when the caller gives up: the resend is cheap and safe.
            co_await systemClock().sleep(preconditionPause);
        } else {
            failStatus(attempt.status, attempt.body);
        }
        // Every branch that neither returned nor threw arrives here. The arguments are copied, not
        // moved, because a further round may need them again.
        QCoro::Task<Attempt> again = sendOnce(method, url, body, token);
        attempt = co_await std::move(again);
    }
}

QString errorMessage(const QByteArray &body)
{
    QString text;
    const auto object = clientJsonObject(body);
    const QJsonObject error = object ? object->value(u"error"_s).toObject() : QJsonObject();
    // Google's structured error is preferred. Without a message string the body itself is shown,
    // shortened, or nothing if it cannot be decoded.
    if (error.value(u"message"_s).isString()) {
        text = ForeignText::bounded(error.value(u"message"_s).toString());
        QSet<QString> reasons;
        for (const QJsonValue &entry : error.value(u"errors"_s).toArray()) {
            const QJsonValue reason = entry.toObject().value(u"reason"_s);
            if (reason.isString())
                reasons.insert(ForeignText::bounded(reason.toString(), 40));
        }
        // The set drops repeated reasons, and sorting gives a stable text because QSet has no
        // fixed order. "Bad Request" with the reason "invalid" listed twice reads "Bad Request
        // [invalid]".
        QStringList sorted(reasons.cbegin(), reasons.cend());
        std::sort(sorted.begin(), sorted.end());
        if (!sorted.isEmpty())
            text += u" ["_s + sorted.join(u", "_s) + u']';
    } else {
        text = ForeignText::bounded(decodeUtf8(body).value_or(QString()), errorBodyCharacters);
    }
    // Redaction comes last so that it covers the message, the reasons and the raw body alike.
    return PrivacyRedactor::redact(text);
}

QUrl eventURL(const QString &eventID)
{
    // "?", "#" and "%" are not in the exempt list, so an ID that contains them cannot start a
    // query or fragment or pass for an escape.
    const QByteArray encoded = QUrl::toPercentEncoding(eventID, "/!$&'()*+,;=:@");
    QUrl url = eventsURL();
    // The path is handled in encoded form throughout. Reading it decoded, or setting it in
    // DecodedMode, would lose or double the escapes, turning "%20" into "%2520".
    url.setPath(url.path(QUrl::FullyEncoded) + u'/' + QString::fromLatin1(encoded), QUrl::TolerantMode);
    if (!url.isValid())
        throw GoogleAPIError::of(GoogleAPIError::Kind::malformedResponse);
    return url;
}

QUrl eventRequestURL(const QUrl &url, const std::optional<QString> &sendUpdates, const QJsonObject &request)
{
    // Calendar ignores conferenceData in the body unless conferenceDataVersion=1 is in the query,
    // so the URL has to be derived from the same object that is sent.
    const bool conference = request.contains(u"conferenceData"_s);
    if (!sendUpdates && !conference)
        return url;
    if (!url.isValid())
        throw GoogleAPIError::of(GoogleAPIError::Kind::malformedResponse);
    // Starts from the URL's present query, so items already there are kept.
    QUrlQuery query(url);
    if (sendUpdates)
        query.addQueryItem(u"sendUpdates"_s, *sendUpdates);
    if (conference)
        query.addQueryItem(u"conferenceDataVersion"_s, u"1"_s);
    QUrl result = url;
    result.setQuery(query);
    return result;
}

// Reads page after page until Google names no further one or a bound is reached, and sets more
// when events were left out. Every page repeats the same filters, since a page token is valid only
// with the query it came from.
QCoro::Task<EventListing> listEventPages(QDateTime start, QDateTime end, QTimeZone zone)
{
    const std::optional<QString> email = storedEmail();
    EventListing listing;
    QSet<QString> tokens;
    std::optional<QString> pageToken;
    for (int pages = 1;; ++pages) {
        QUrl url = eventsURL();
        QUrlQuery query;
        query.addQueryItem(u"timeMin"_s, GoogleToolLogic::formatDateTime(start, zone));
        query.addQueryItem(u"timeMax"_s, GoogleToolLogic::formatDateTime(end, zone));
        query.addQueryItem(u"singleEvents"_s, u"true"_s);
        query.addQueryItem(u"orderBy"_s, u"startTime"_s);
        query.addQueryItem(u"maxResults"_s, QString::number(listPageSize));
        // "+" in an offset must travel encoded, or the server reads it as a space.
        QString encoded = query.toString(QUrl::FullyEncoded);
        encoded.replace(u'+', u"%2B"_s);
        // Added after the replacement above, with its own encoding, so that characters such as "&"
        // or "+" in the token reach the server intact.
        if (pageToken)
            encoded += u"&pageToken="_s + QString::fromLatin1(QUrl::toPercentEncoding(*pageToken));
        url.setQuery(encoded, QUrl::StrictMode);
        QCoro::Task<QByteArray> reading = perform("GET", url);
        const QByteArray body = co_await std::move(reading);
        const auto object = clientJsonObject(body);
        if (!object)
            throw GoogleAPIError::of(GoogleAPIError::Kind::malformedResponse);
        for (const QJsonValue &item : object->value(u"items"_s).toArray()) {
            if (!item.isObject())
                continue;
            // An entry that does not read as an event is left out instead of failing the whole
            // listing.
            if (auto event = GoogleToolLogic::calendarEventFromJson(item.toObject(), zone, email))
                listing.events.append(*event);
        }
        const QJsonValue next = object->value(u"nextPageToken"_s);
        const bool goesOn = next.isString() && !next.toString().isEmpty();
        // Exactly listEventBound events with no next page is a complete listing, so more stays
        // false. It is set if another page exists or this page brought a surplus, which resize
        // then cuts off.
        if (listing.events.size() >= listEventBound) {
            listing.more = goesOn || listing.events.size() > listEventBound;
            listing.events.resize(listEventBound);
            break;
        }
        if (!goesOn)
            break;
        // The request bound, or a token given before (a page already read), ends the listing.
        if (pages >= listMaxPages || tokens.contains(next.toString())) {
            listing.more = true;
            break;
        }
        // Remembering each token is what stops a server that repeats one from being asked in
        // circles.
        tokens.insert(next.toString());
        pageToken = next.toString();
    }
    co_return listing;
}

QCoro::Task<QList<GoogleToolLogic::CalendarEvent>> listEvents(QDateTime start, QDateTime end, QTimeZone zone)
{
    QCoro::Task<EventListing> reading = listEventPages(std::move(start), std::move(end), std::move(zone));
    // Drops the more flag, so a caller that must know whether the list was cut short needs
    // listEventPages.
    co_return (co_await std::move(reading)).events;
}

QCoro::Task<GoogleToolLogic::CalendarEvent> getEvent(QString eventID, QTimeZone zone)
{
    // eventURL can throw, in which case nothing is sent.
    QCoro::Task<QByteArray> reading = perform("GET", eventURL(eventID));
    const QByteArray body = co_await std::move(reading);
    co_return readEvent(body, zone);
}

QCoro::Task<GoogleToolLogic::CalendarEvent> createEvent(QJsonObject event, std::optional<QString> sendUpdates, QTimeZone zone)
{
    const QUrl url = eventRequestURL(eventsURL(), sendUpdates, event);
    QCoro::Task<QByteArray> creating = perform("POST", url, JsonBody { event });
    const QByteArray body = co_await std::move(creating);
    co_return readEvent(body, zone);
}

QCoro::Task<GoogleToolLogic::CalendarEvent> updateEvent(
    QString eventID, QJsonObject patch, std::optional<QString> sendUpdates, QTimeZone zone)
{
    const QUrl url = eventRequestURL(eventURL(eventID), sendUpdates, patch);
    // Named first: g++ 12 may destroy an awaited call's temporary arguments twice.
    QCoro::Task<QByteArray> updating = perform("PATCH", url, JsonBody { patch });
    const QByteArray body = co_await std::move(updating);
    co_return readEvent(body, zone);
}

QCoro::Task<void> deleteEvent(QString eventID)
{
    try {
        QCoro::Task<QByteArray> deleting = perform("DELETE", eventURL(eventID));
        co_await std::move(deleting);
    } catch (const GoogleAPIError &error) {
        // An event that is already gone counts as deleted, so repeating a deletion succeeds. Other
        // errors still reach the caller.
        if (error.kind() != GoogleAPIError::Kind::notFound)
            throw;
    }
}

QCoro::Task<QString> sendEmail(QStringList to, QStringList cc, QString subject, QString body,
    QList<EmailAttachment> attachments)
{
    // The message needs the account's address, so a missing account is reported before any file is
    // read.
    const auto account = storedAccount();
    if (!account)
        throw GoogleAPIError::of(GoogleAPIError::Kind::notConnected);
    // All files are read before the first request, so an unreadable or oversized attachment means
    // nothing is sent.
    const QList<GoogleToolLogic::MessageAttachment> files = readAttachments(attachments);
    const QByteArray message = GoogleToolLogic::mimeMessage(account->email, to, cc, subject, body, files);
    QByteArray reply;
    // A message without files travels as base64 text inside JSON. With files the raw bytes are
    // uploaded, which avoids the growth of base64, four characters for every three bytes, on a
    // message that may be many megabytes long.
    if (files.isEmpty()) {
        const QJsonObject raw { { u"raw"_s, QString::fromLatin1(base64URL(message)) } };
        QCoro::Task<QByteArray> sending = perform("POST", gmailSendURL(), JsonBody { raw });
        reply = co_await std::move(sending);
    } else {
        QCoro::Task<QByteArray> uploading = perform("POST", gmailUploadURL(), RawBody { message, "message/rfc822" });
        reply = co_await std::move(uploading);
    }
    const auto object = clientJsonObject(reply);
    // perform has already seen a success status here, so this error means that the reply could not
    // be read, not that the mail was refused.
    if (!object || !object->value(u"id"_s).isString())
        throw GoogleAPIError::of(GoogleAPIError::Kind::malformedResponse);
    co_return object->value(u"id"_s).toString();
}

} // namespace GoogleClient
