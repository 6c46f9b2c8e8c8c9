/*
 * Turns the model's JSON arguments into checked values, and Slack's JSON into the plain text the
 * model reads; it sends no request of its own. The input readers either return a usable value or
 * throw ToolInputError, whose sentence goes back to the model, except for counts, which fall back
 * to a default. On the way out, a message's "ts" first becomes an instant in the caller's time
 * zone, then a line is built from it, and lists of messages also get day headings. Tool names, the
 * enum and the specifications are tied together by position, so they have to change together.
 */
#include "integrations/slack/SlackToolLogic.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace SlackToolLogic {

namespace {

// The order must match SlackToolName: rawValue uses the enum value as an index here, and toolName
// casts an index back. slack_read_thread sits at 3, the value of readThread. A tool inserted in
// only one of the two places would shift the names after it.
const QStringList &rawNames()
{
    static const QStringList names { u"slack_list_channels"_s, u"slack_search_messages"_s, u"slack_read_channel"_s,
        u"slack_read_thread"_s, u"slack_post_message"_s };
    return names;
}

QJsonObject property(const QString &type, const QString &description)
{
    return QJsonObject { { u"type"_s, type }, { u"description"_s, description } };
}

// One tool in the shape of a JSON Schema object. A tool without mandatory fields still gets a
// "required" key, holding an empty array.
QJsonObject spec(
    const QString &name, const QString &description, const QJsonObject &properties, const QStringList &required)
{
    return QJsonObject { { u"name"_s, name }, { u"description"_s, description },
        { u"input_schema"_s,
            QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, properties },
                { u"required"_s, QJsonArray::fromStringList(required) } } } };
}

// A missing key, a value of another type and a blank string all come back empty, so callers need a
// single isEmpty test. {"query": 5} and {"query": "  "} both end in the same "Missing required
// field" sentence.
QString trimmedString(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

// Compares in 64 bits and narrows to int only once the value lies between 1 and the ceiling. With
// a ceiling of 1000, 5000 gives 1000, and 0 or -3 gives 1. The result always holds a value, which
// is why callers dereference it unchecked.
std::optional<int> clampedCount(qint64 value, int ceiling)
{
    return int(std::min<qint64>(ceiling, std::max<qint64>(value, 1)));
}

/// The instant of a "ts" in `timeZone`; none when it is not a number.
std::optional<QDateTime> instantOf(const QString &ts, const QTimeZone &timeZone)
{
    // Only the part before the point counts, so "1721774400.000200" is read as 1721774400 whole
    // seconds; the fraction tells messages apart but plays no part in the labels.
    const qsizetype dot = ts.indexOf(u'.');
    QStringView whole = dot < 0 ? QStringView(ts) : QStringView(ts).left(dot);
    if (whole.isEmpty()) {
        // A leading point: the first piece after the empty one.
        const QStringList pieces = ts.split(u'.', Qt::SkipEmptyParts);
        // ".5" leaves the single piece "5" and is read as 5 seconds, while "" and "." leave
        // nothing and give none. The recursion goes one level deep, because a piece is never empty
        // and has no point in it.
        if (pieces.isEmpty())
            return std::nullopt;
        return instantOf(pieces.first(), timeZone);
    }
    // Slack's seconds are plain digits: read them without the general number parser.
    if (whole.size() <= 11
        && std::all_of(whole.begin(), whole.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        // Eleven digits at most cannot overflow 64 bits, so the loop needs no check on each step.
        qint64 digits = 0;
        for (const QChar c : whole)
            digits = digits * 10 + (c.unicode() - u'0');
        if (digits > qint64(1.0e11))
            return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(digits, timeZone);
    }
    // Reached by signs, exponents, longer runs of digits and plain garbage: "-5" and "1e9" parse,
    // "abc" does not. The range test below has to come before the cast, since converting a double
    // that does not fit into qint64 is undefined.
    bool ok = false;
    const double seconds = whole.toDouble(&ok);
    // Beyond a few thousand years no date is meaningful.
    if (!ok || !std::isfinite(seconds) || std::abs(seconds) > 1.0e11)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), timeZone);
}

// Hour and minute are taken in the zone the instant already carries, on a 24-hour clock with
// leading zeros, whatever the system locale: five past nine in the morning is "09:05".
QString clockTime(const QDateTime &instant)
{
    const QTime time = instant.time();
    return QString::asprintf("%02d:%02d", time.hour(), time.minute());
}

/// Day labels of one rendering, made once per day.
class DayLabels {
public:
    explicit DayLabels(const QTimeZone &zone)
        : m_zone(zone)
    {
    }
    // Remembers just the last day, which suffices for messages in time order; a list that jumps
    // between days is still labelled correctly, only formatted more often. The day comes from the
    // instant's own zone, so callers must build the instant in the zone they want shown.
    QString of(const QDateTime &instant)
    {
        const QDate day = instant.date();
        if (day != m_day) {
            m_day = day;
            // The same pattern as in dayLabel, so a heading and a search hit name a day alike. The
            // C locale keeps weekday names in English.
            m_label = QLocale::c().toString(instant, u"dddd yyyy-MM-dd"_s);
        }
        return m_label;
    }

private:
    QTimeZone m_zone;
    // Starts as an invalid date, which differs from any real day, so the first valid instant makes
    // a label.
    QDate m_day;
    QString m_label;
};

// Declared ahead because messageLine calls it before its body appears. Both unnamed namespace
// blocks in this source are one namespace, so the later definition belongs to this declaration.
std::optional<QString> lineOf(
    const QJsonObject &message, const QHash<QString, QString> &names, const std::optional<QDateTime> &instant);

} // namespace

QString rawValue(SlackToolName name)
{
    return rawNames().at(int(name));
}

std::optional<SlackToolName> toolName(const QString &raw)
{
    // The match is exact and case-sensitive; "Slack_Post_Message" is an unknown tool.
    const qsizetype index = rawNames().indexOf(raw);
    if (index < 0)
        return std::nullopt;
    return SlackToolName(index);
}

// The members are initialised in declaration order, so m_message already holds the moved text when
// m_utf8 is made from it. Keeping the UTF-8 copy lets what() return a pointer that stays valid as
// long as the exception does.
ToolInputError::ToolInputError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toStdString())
{
}

// Judges the shape alone and asks nobody whether the id exists. "C0421ABCD" passes with exactly 9
// characters; "general" and "C0421abcd" do not.
bool looksLikeSlackID(const QString &text)
{
    if (text.size() < 9)
        return false;
    const QChar first = text.front();
    if (first != u'C' && first != u'G' && first != u'D')
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isUpper() || c.isNumber(); });
}

// The defaults quoted in these texts (100 channels, 20 matches, 15 messages) are applied in
// SlackTools.cpp, in the calls to count. A change to one needs the other, or the model is told a
// wrong number. Tool names inside the descriptions are literals too and do not follow rawNames().
QList<QJsonObject> toolSpecs()
{
    return {
        spec(rawNames().at(0),
            u"List the Slack channels the user is a member of. Use this to find the right channel id before reading or posting, and whenever the user refers to a channel by a name you haven't seen yet."_s,
            { { u"limit"_s, property(u"integer"_s, u"Maximum channels to return. Defaults to 100."_s) } }, {}),
        spec(rawNames().at(1),
            u"Full-text search across the user's Slack workspace. This is the right first move for any question about what was said or decided ('what did we agree about pricing', 'did anyone mention the outage'). Supports Slack's own search operators, e.g. 'in:#eng from:@alice pricing'. Each hit prints the channel id and the message timestamp in brackets, so you can read or reply to a match directly without listing or reading the channel first."_s,
            { { u"query"_s,
                  property(u"string"_s,
                      u"Search query. Slack operators like in:#channel, from:@user, before:2026-07-01 are supported."_s) },
                { u"count"_s, property(u"integer"_s, u"Maximum matches to return. Defaults to 20."_s) } },
            { u"query"_s }),
        spec(rawNames().at(2),
            u"Read recent messages in a Slack channel, oldest first. Use this to catch up on a channel or to get the context needed before drafting a reply. A message marked with a reply count has a thread \u2014 read it with slack_read_thread before replying to it."_s,
            { { u"channel"_s,
                  property(u"string"_s,
                      u"Channel id (C0421ABCD) or name (#engineering). Ids are preferred \u2014 get one from slack_list_channels."_s) },
                { u"limit"_s,
                    property(u"integer"_s,
                        u"How many recent messages to read. Defaults to 15, which is also the most Slack will return per request for this app. Reading more means several calls a minute apart, so ask for a larger number only when the user needs deeper history."_s) } },
            { u"channel"_s }),
        spec(rawNames().at(3),
            u"Read a full Slack thread, parent message first. Always call this before replying in a thread \u2014 the channel view only shows the parent, and replying without the thread's contents is how you end up answering a question that was already resolved."_s,
            { { u"channel"_s, property(u"string"_s, u"Channel id or name the thread lives in."_s) },
                { u"thread_ts"_s,
                    property(u"string"_s,
                        u"Timestamp of the thread's parent message, e.g. 1721774400.000200. Get it from slack_read_channel, or from the 'ts' printed with a slack_search_messages hit when that hit is the top-level message."_s) } },
            { u"channel"_s, u"thread_ts"_s }),
        spec(rawNames().at(4),
            u"Post a message to a Slack channel as the user. The user reviews and can edit the message before it actually posts, so present your best draft. Slack messages cannot be unsent cleanly, so never post anything the user hasn't asked for, and prefer replying in a thread over starting a new top-level message when responding to something."_s,
            { { u"channel"_s, property(u"string"_s, u"Channel id or name to post in."_s) },
                { u"text"_s,
                    property(u"string"_s,
                        u"Message body. Slack mrkdwn: *bold*, _italic_, `code`. Keep it to the point \u2014 Slack is not email."_s) },
                { u"thread_ts"_s,
                    property(u"string"_s,
                        u"Optional. Timestamp of a parent message to reply under, keeping the reply in its thread."_s) } },
            { u"channel"_s, u"text"_s }),
    };
}

QString promptSection(const QString &userName, const QString &teamName)
{
    // Each entry becomes one line of the prompt. The tool names are written out here, so renaming
    // a tool in rawNames() means editing these sentences as well.
    const QStringList lines {
        u"Slack: the user has connected "_s + teamName + u" as @"_s + userName
            + u". You can search, read channels and threads, and post messages using the provided tools."_s,
        u"Rules:"_s,
        u"- Anything you post goes out **as @"_s + userName
            + u"**, in their own voice \u2014 not as a bot. Write in first person and match the tone of the channel you read."_s,
        u"- Resolve a channel to its id with slack_list_channels before reading or posting, unless the user gave you an id directly."_s,
        u"- Read the thread with slack_read_thread before replying inside one."_s,
        u"- Messages are reviewed by the user before they post; a slack_post_message result tells you whether it actually went out. Never claim a message was posted unless the result says so."_s,
        u"- Never @-mention a channel or everyone (@here, @channel, @everyone) unless the user explicitly asked you to."_s,
        u"- If a tool reports Slack is not connected, tell the user to connect Slack in Settings \u25B8 Integrations."_s,
    };
    return lines.join(u'\n');
}

QString channel(const QJsonObject &input)
{
    // A value that is not a string and a reference the normalizer refuses end in the same error.
    // The result may be a name or an id; turning it into an id is left to the caller.
    const QJsonValue value = input.value(u"channel"_s);
    const std::optional<QString> normalized
        = value.isString() ? SlackClient::normalizedChannelReference(value.toString()) : std::nullopt;
    if (!normalized)
        throw ToolInputError(u"Missing required field 'channel'."_s);
    return *normalized;
}

// Never throws, so a bad number does not cost the model its call. With default 15 and ceiling 200:
// 50 and "50" give 50, 900 gives 200, 0 gives 1, and 2.5, "many", true or a missing key give 15.
// The default itself is returned unclamped.
int count(const QJsonObject &input, const QString &key, int defaultValue, int ceiling)
{
    const QJsonValue value = input.value(key);
    if (value.isDouble()) {
        // JSON numbers arrive as doubles. Below 9.0e15 a double still holds every whole number
        // exactly and fits qint64, so the cast loses nothing.
        const double number = value.toDouble();
        // A whole number within the integer range; anything else is the default.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e15)
            return *clampedCount(qint64(number), ceiling);
        return defaultValue;
    }
    if (value.isString()) {
        static const QRegularExpression integer(u"^[+-]?[0-9]+$"_s);
        const QString text = value.toString();
        if (!integer.match(text).hasMatch())
            return defaultValue;
        bool ok = false;
        // The pattern lets through any number of digits, so overflow shows up only here.
        // "99999999999999999999" gives the default, not the ceiling.
        const qint64 number = text.toLongLong(&ok);
        if (!ok)
            return defaultValue;
        return *clampedCount(number, ceiling);
    }
    return defaultValue;
}

QString query(const QJsonObject &input)
{
    const QString text = trimmedString(input, u"query"_s);
    if (text.isEmpty())
        throw ToolInputError(u"Missing required field 'query'."_s);
    return text;
}

// With `required` set, the result always holds a value or the call has thrown, so such a caller
// may dereference it directly. Without it, a missing or blank field gives none.
std::optional<QString> threadTimestamp(const QJsonObject &input, const QString &key, bool required)
{
    static const QRegularExpression pattern(u"^\\d{10}\\.\\d{1,6}$"_s);
    const QString text = trimmedString(input, key);
    if (text.isEmpty()) {
        if (required)
            throw ToolInputError(u"Missing required field '"_s + key + u"'."_s);
        return std::nullopt;
    }
    // A malformed value throws even when the field is optional. Dropping it instead would turn an
    // intended thread reply into a top-level message. "1721774400" fails too, as the point and one
    // to six digits after it are mandatory.
    if (!pattern.match(text).hasMatch())
        throw ToolInputError(u"'"_s + key
            + u"' must be a Slack message timestamp like 1721774400.000200 \u2014 get one from slack_read_channel."_s);
    return text;
}

PostInput postDraft(const QJsonObject &input)
{
    PostInput post;
    // The channel is checked first, so input lacking both fields is reported as missing 'channel'.
    post.channel = channel(input);
    post.text = trimmedString(input, u"text"_s);
    if (post.text.isEmpty())
        throw ToolInputError(u"Missing required field 'text'."_s);
    post.threadTS = threadTimestamp(input, u"thread_ts"_s, false);
    return post;
}

// Falls from the best source to the weakest: the looked-up name of the user id, the message's own
// username, "@app" for a bot, then "@someone". An id that is not in `names` is never printed raw;
// it just moves on to the next source.
QString authorLabel(const QJsonObject &message, const QHash<QString, QString> &names)
{
    const QJsonValue user = message.value(u"user"_s);
    if (user.isString()) {
        const auto found = names.constFind(user.toString());
        if (found != names.constEnd())
            return u'@' + *found;
    }
    const QString username = message.value(u"username"_s).toString();
    if (!username.isEmpty())
        return u'@' + username;
    if (!message.value(u"bot_id"_s).toString().isEmpty())
        return u"@app"_s;
    return u"@someone"_s;
}

bool isThreadReply(const QJsonObject &message)
{
    const QJsonValue thread = message.value(u"thread_ts"_s);
    const QJsonValue ts = message.value(u"ts"_s);
    // In Slack a thread's parent carries a thread_ts equal to its own ts, so having the field is
    // not enough; only a different value marks a reply.
    return thread.isString() && ts.isString() && thread.toString() != ts.toString();
}

// The zone can change the day: "1721774400.000200" is Tuesday 2024-07-23 22:40 in UTC but already
// Wednesday 2024-07-24 00:40 two hours further east.
std::optional<QString> formatTimestamp(const QString &ts, const QTimeZone &timeZone, const QString &format)
{
    const std::optional<QDateTime> instant = instantOf(ts, timeZone);
    if (!instant)
        return std::nullopt;
    return QLocale::c().toString(*instant, format);
}

std::optional<QString> dayLabel(const QString &ts, const QTimeZone &timeZone)
{
    return formatTimestamp(ts, timeZone, u"dddd yyyy-MM-dd"_s);
}

std::optional<QString> messageLine(
    const QJsonObject &message, const QHash<QString, QString> &names, const QTimeZone &timeZone)
{
    // Without a string "ts" there is no line at all. A string that cannot be read as a time still
    // gives a line, with a dash in place of the clock.
    const QJsonValue ts = message.value(u"ts"_s);
    if (!ts.isString())
        return std::nullopt;
    return lineOf(message, names, instantOf(ts.toString(), timeZone));
}

namespace {

std::optional<QString> lineOf(
    const QJsonObject &message, const QHash<QString, QString> &names, const std::optional<QDateTime> &instant)
{
    const QString time = instant ? clockTime(*instant) : u"\u2014"_s;
    QString body = SlackClient::plainText(message.value(u"text"_s).toString(), names);
    // Tested after the conversion to plain text, since that is what will be shown. Trimming serves
    // the test only; a body with text keeps its own whitespace. Only objects in "files" are
    // counted, so an empty or malformed list ends as "(no text)".
    if (body.trimmed().isEmpty()) {
        const QJsonValue files = message.value(u"files"_s);
        qsizetype shared = 0;
        if (files.isArray()) {
            const QJsonArray list = files.toArray();
            shared = std::count_if(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); });
        }
        if (shared == 1)
            body = u"(shared 1 file)"_s;
        else if (shared >= 2)
            body = u"(shared "_s + QString::number(shared) + u" files)"_s;
        else
            body = u"(no text)"_s;
    }
    QString suffix;
    const QJsonValue replies = message.value(u"reply_count"_s);
    // Zero, negative and fractional counts leave the suffix out. The upper bound keeps the cast to
    // qint64 defined.
    if (replies.isDouble() && std::trunc(replies.toDouble()) == replies.toDouble()) {
        const double n = replies.toDouble();
        if (n == 1)
            suffix = u" (1 reply in thread)"_s;
        else if (n >= 2 && n < 1.0e15)
            suffix = u" ("_s + QString::number(qint64(n)) + u" replies in thread)"_s;
    }
    // A result looks like "[22:40] @app: Deployed (2 replies in thread)"; a reply has the arrow
    // right after the bracket.
    return u'[' + time + u']' + (isThreadReply(message) ? u" \u21B3"_s : QString()) + u' ' + authorLabel(message, names)
        + u": "_s + body + suffix;
}

} // namespace

// Prints the messages in the given order, or from the back when `reverse` is set, and does not
// sort them. The caller must pick the flag that puts the oldest first, or the day headings run
// backwards.
QString messagesText(
    const QList<QJsonObject> &messages, const QHash<QString, QString> &names, bool reverse, const QTimeZone &timeZone)
{
    QStringList lines;
    std::optional<QString> lastHeading;
    DayLabels days(timeZone);
    const qsizetype n = messages.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QJsonObject &message = messages.at(reverse ? n - 1 - i : i);
        const QJsonValue ts = message.value(u"ts"_s);
        if (!ts.isString())
            continue;
        // Parsed once and shared by the heading and the line. A message with an unreadable time
        // opens no heading and stays under the current one.
        const std::optional<QDateTime> instant = instantOf(ts.toString(), timeZone);
        if (instant) {
            const QString day = days.of(*instant);
            // An empty optional differs from any label, so the first dated message opens a
            // heading. Later headings get a blank line before them.
            if (day != lastHeading) {
                if (lastHeading)
                    lines.append(QString());
                lines.append(u"\u2014 "_s + day + u" \u2014"_s);
                lastHeading = day;
            }
        }
        if (auto line = lineOf(message, names, instant))
            lines.append(*line);
    }
    return lines.join(u'\n');
}

QString channelsText(const QList<SlackClient::Channel> &channels)
{
    if (channels.isEmpty())
        return u"You're not a member of any channels this token can see."_s;
    QStringList lines;
    for (const SlackClient::Channel &channel : channels) {
        QString line = u'#' + channel.name;
        if (channel.isPrivate)
            line += u" (private)"_s;
        // The id is printed so that the model can hand it back as 'channel'. A full line reads
        // "#eng (private) [id C0421ABCD] — Releases".
        line += u" [id "_s + channel.id + u']';
        if (channel.topic)
            line += u" \u2014 "_s + *channel.topic;
        lines.append(line);
    }
    return lines.join(u'\n');
}

QString searchText(
    const QList<SlackClient::SearchHit> &hits, const QHash<QString, QString> &names, const QTimeZone &timeZone)
{
    if (hits.isEmpty())
        return u"No Slack messages matched that search."_s;
    QStringList blocks;
    for (const SlackClient::SearchHit &hit : hits) {
        // A hit with an unreadable timestamp is kept and dated "unknown date", because its text
        // and link are still of use.
        const QString day = dayLabel(hit.timestamp, timeZone).value_or(u"unknown date"_s);
        // The bracket holds what slack_read_thread needs as input. Without a channel id only the
        // ts is given, rather than an empty id.
        const QString reference = hit.channelID.isEmpty()
            ? QString(u"ts "_s + hit.timestamp)
            : QString(u"id "_s + hit.channelID + u" \u00B7 ts "_s + hit.timestamp);
        QString block = u'#' + hit.channelName + u" \u00B7 "_s + day + u" \u00B7 @"_s + hit.author + u" ["_s + reference
            + u"]\n  "_s + SlackClient::plainText(hit.text, names);
        if (hit.permalink)
            block += u"\n  "_s + *hit.permalink;
        blocks.append(block);
    }
    return blocks.join(u"\n\n"_s);
}

} // namespace SlackToolLogic
