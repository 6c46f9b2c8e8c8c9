/*
 * Reads the arguments of the mail search and read tools and writes messages as text for the model.
 * searchInput and messageIDInput throw on a missing or blank required text, while an unusable
 * result count falls back to the default. searchResultText shows each message's id, which the
 * model hands back as "message_id" for messageIDInput to read; messageText then writes that
 * message in full. The functions work only on the values passed in and fetch no mail.
 */
#include "integrations/google/GoogleMailLogic.h"

#include "base/text/TextHelpers.h"

#include <QtCore/QJsonValue>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace GoogleMailLogic {

namespace {

/// A decimal integer: an optional sign and ASCII digits only, within 64 bits.
std::optional<qint64> mailResultCountFromText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    // A sign with no digit after it is not a number.
    if (i == text.size())
        return std::nullopt;
    // Checked by hand because toLongLong ignores blanks around the number; " 5 " gives none here,
    // as do "5.0" and "1e1".
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text.at(j) < u'0' || text.at(j) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Digits beyond 64 bits clear `ok` and give none, so searchInput uses its default.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> mailResultCount(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // NaN would pass through the clamp unchanged, and converting it to an integer is
        // undefined.
        if (!std::isfinite(number))
            return std::nullopt;
        // Clamped before the conversion: anything outside 1...15 ends at a bound anyway.
        return static_cast<qint64>(std::trunc(std::clamp(number, -1.0e6, 1.0e6)));
    }
    if (value.isString())
        return mailResultCountFromText(value.toString());
    return std::nullopt;
}

} // namespace

SearchInput searchInput(const QJsonObject &input)
{
    const QJsonValue query = input.value(u"query"_s);
    if (!query.isString())
        throw GoogleToolLogic::ToolInputError(u"search_email requires a \"query\" string."_s);
    const std::optional<QString> trimmed = nonEmptyTrimmed(query.toString());
    if (!trimmed)
        throw GoogleToolLogic::ToolInputError(u"search_email requires a non-empty \"query\"."_s);
    // The default is put in before the bounds apply: "ten" gives 15, 40 is cut to 15, and 0, -3 or
    // 0.5 become 1.
    const qint64 count = mailResultCount(input.value(u"max_results"_s)).value_or(defaultSearchResults);
    return { *trimmed, static_cast<int>(std::clamp<qint64>(count, 1, maxSearchResults)) };
}

QString messageIDInput(const QJsonObject &input)
{
    const QJsonValue id = input.value(u"message_id"_s);
    if (!id.isString())
        throw GoogleToolLogic::ToolInputError(u"read_email requires a \"message_id\" string."_s);
    const std::optional<QString> trimmed = nonEmptyTrimmed(id.toString());
    if (!trimmed)
        throw GoogleToolLogic::ToolInputError(u"read_email requires a non-empty \"message_id\"."_s);
    return *trimmed;
}

QString searchResultLine(int position, const MailMessage &message)
{
    QString line = QString::number(position + 1) + u". [id: "_s + message.id + u']';
    if (!message.subject.isEmpty())
        line += u"\n   Subject: "_s + message.subject;
    if (!message.from.isEmpty())
        line += u"\n   From: "_s + message.from;
    if (!message.date.isEmpty())
        line += u"\n   Date: "_s + message.date;
    if (!message.snippet.isEmpty())
        line += u"\n   "_s + message.snippet;
    return line;
}

QString searchResultText(const QList<MailMessage> &messages, const QString &query)
{
    if (messages.isEmpty()) {
        return u"No messages matched "_s + query
            + u". Try a broader query — Gmail search operators like from:, subject:, has:attachment and "
              "newer_than:7d all work."_s;
    }
    QStringList entries;
    entries.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        entries.append(searchResultLine(static_cast<int>(i), messages.at(i)));
    // The plural follows the count: "1 message matching", "2 messages matching".
    return QString::number(messages.size()) + u" message"_s + (messages.size() == 1 ? QString() : u"s"_s)
        + u" matching "_s + query + u":\n\n"_s + entries.join(u"\n\n"_s)
        + u"\n\nCall read_email with one of the ids above to read a message in full."_s;
}

QString messageText(const MailMessage &message)
{
    QStringList lines;
    if (!message.subject.isEmpty())
        lines.append(u"Subject: "_s + message.subject);
    if (!message.from.isEmpty())
        lines.append(u"From: "_s + message.from);
    if (!message.to.isEmpty())
        lines.append(u"To: "_s + message.to);
    if (!message.date.isEmpty())
        lines.append(u"Date: "_s + message.date);
    // Written even when the headers above are empty, so the message can still be referred to.
    lines.append(u"Message id: "_s + message.id);
    lines.append(QString());
    // A missing body and an empty one both give the notice; a body of blanks only is printed as it
    // is.
    lines.append(message.body && !message.body->isEmpty() ? *message.body
                                                           : u"[This message has no readable text body.]"_s);
    return lines.join(u'\n');
}

} // namespace GoogleMailLogic
