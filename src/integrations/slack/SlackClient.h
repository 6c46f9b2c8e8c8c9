// The one road to the Slack Web API: the token from the keyring, bounded retries, Slack's replies
// turned into records or a SlackError, and the process-wide user directory.
#pragma once

#include "integrations/slack/SlackError.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <optional>
#include <stop_token>
#include <utility>

class Clock;
struct HttpRequest;

/// Reads the keyring item "slack-token" for every request; GETs go through the transport's one
/// resend after a lost connection, "chat.postMessage" is sent once. Rate limits wait on the clock
/// (at most two waits of 15 s). Main thread only. Never logs a token, message or query.
namespace SlackClient {

/// @brief A channel of the user's workspace.
struct Channel {
    QString id;
    QString name; ///< without "#"
    bool isPrivate = false;
    bool isMember = false;
    std::optional<QString> topic; ///< none when absent or empty
    friend bool operator==(const Channel &, const Channel &) = default;
};

/// @brief One match of a message search.
struct SearchHit {
    QString channelName; ///< "unknown" when Slack gave none
    QString channelID; ///< empty when Slack gave none
    QString author; ///< "someone" when Slack gave none
    QString text; ///< Slack markup
    QString timestamp;
    std::optional<QString> permalink;
    friend bool operator==(const SearchHit &, const SearchHit &) = default;
};

/// @brief Whom the token belongs to.
struct Identity {
    QString userID;
    QString userName;
    QString teamName;
    friend bool operator==(const Identity &, const Identity &) = default;
};

/// @brief Where a post landed.
struct Receipt {
    QString channel;
    QString ts;
    std::optional<QString> permalink;
};

/// Query parameters; sent sorted by name.
using Query = QList<std::pair<QString, QString>>;

/// The clock of the rate-limit waits (none: the system clock); tests install a manual one.
void setClock(Clock *clock);

// The wire.

/// The error a reply maps to; none for a usable "ok": true reply.
[[nodiscard]] std::optional<SlackError> error(
    int status, const std::optional<QJsonObject> &json, std::optional<double> retryAfter);
/// The error of Slack's "error" code.
[[nodiscard]] SlackError error(const QString &code, const QJsonObject &json);
/// "Retry-After" read as a decimal number of seconds; none when absent, not a number, negative or
/// not finite.
[[nodiscard]] std::optional<double> retryAfterSeconds(const QByteArray &header);

QCoro::Task<QJsonObject> send(HttpRequest request, std::stop_token stop = {});
QCoro::Task<QJsonObject> get(QString method, Query query = {}, std::stop_token stop = {});
QCoro::Task<QJsonObject> post(QString method, QJsonObject body, std::stop_token stop = {});
/// Cursor paging: pages of `pageSize`, at most `maxItems` items and 15 requests; a cursor Slack
/// gave before ends the listing.
QCoro::Task<QList<QJsonObject>> paginate(
    QString method, Query query, QString itemsKey, int pageSize, int maxItems, std::stop_token stop = {});

// Channels.

/// A channel of a listing item; none without text "id" and "name".
[[nodiscard]] std::optional<Channel> channel(const QJsonObject &json, bool isMemberDefault);
/// The trimmed reference: the id after "/archives/" of a link, a leading "#" dropped; none when empty.
[[nodiscard]] std::optional<QString> normalizedChannelReference(const QString &reference);
/// The first channel whose name equals `name` ignoring case.
[[nodiscard]] std::optional<Channel> channel(const QString &name, const QList<Channel> &channels);
/// The user's channels ("users.conversations") or every visible one ("conversations.list"), by name.
QCoro::Task<QList<Channel>> listChannels(int limit, bool membersOnly, std::stop_token stop = {});
QCoro::Task<QString> resolveChannelID(QString reference, std::stop_token stop = {});

// Reads and the post.

QCoro::Task<Identity> authTest(std::stop_token stop = {});
QCoro::Task<QList<QJsonObject>> history(QString channel, int limit, std::stop_token stop = {});
QCoro::Task<QList<QJsonObject>> replies(QString channel, QString ts, int limit, std::stop_token stop = {});
[[nodiscard]] std::optional<SearchHit> searchHit(const QJsonObject &json);
QCoro::Task<QList<SearchHit>> searchMessages(QString query, int count, std::stop_token stop = {});
QCoro::Task<std::optional<QString>> permalink(QString channel, QString ts, std::stop_token stop = {});
/// "&", "<" and ">" escaped for Slack, in this order.
[[nodiscard]] QString escapedForPosting(const QString &text);
QCoro::Task<Receipt> postMessage(
    QString channel, QString text, std::optional<QString> threadTS, std::stop_token stop = {});

// The user directory and message text.

/// The shown name of a user object: display name, real name, handle, else "someone".
[[nodiscard]] QString displayName(const QJsonObject &user);
/// User id to name, refilled from "users.list" when older than six hours or empty; never fails.
QCoro::Task<QHash<QString, QString>> userNames(std::stop_token stop = {});
/// The map topped up with "users.info" for at most 25 missing ids; never fails.
QCoro::Task<QHash<QString, QString>> resolveUserNames(QSet<QString> ids, std::stop_token stop = {});
/// Known people and joined channels, for respelling a search that found nothing; never fails.
QCoro::Task<QStringList> vocabulary(std::stop_token stop = {});
/// Authors and mentioned users of the messages.
[[nodiscard]] QSet<QString> referencedUserIDs(const QList<QJsonObject> &messages);
/// Slack markup as plain text, names in place of ids.
[[nodiscard]] QString plainText(const QString &mrkdwn, const QHash<QString, QString> &names);
/// Empties the user directory (on disconnect).
void clearUserCaches();
/// The cached map, for tests and the context rows.
[[nodiscard]] QHash<QString, QString> cachedUserNames();

} // namespace SlackClient
