#include "integrations/google/GoogleMailLogic.h"

#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"

#include <QtCore/QJsonValue>
#include <QtCore/QRegularExpression>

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
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text.at(j) < u'0' || text.at(j) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> mailResultCount(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        // Clamped before the conversion: anything outside 1...15 ends at a bound anyway.
        return static_cast<qint64>(std::trunc(std::clamp(number, -1.0e6, 1.0e6)));
    }
    if (value.isString())
        return mailResultCountFromText(value.toString());
    return std::nullopt;
}

bool isMailLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isMailHorizontalSpace(QChar c)
{
    return c == u'\t' || (c.isSpace() && !isMailLineBreak(c));
}

QStringView trimmedHorizontally(QStringView piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isMailHorizontalSpace(piece.at(start)))
        ++start;
    while (end > start && isMailHorizontalSpace(piece.at(end - 1)))
        --end;
    return piece.sliced(start, end - start);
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
    lines.append(u"Message id: "_s + message.id);
    lines.append(QString());
    lines.append(message.body && !message.body->isEmpty() ? *message.body
                                                           : u"[This message has no readable text body.]"_s);
    return lines.join(u'\n');
}

QString htmlToText(const QString &html)
{
    // "." of the rule matches no line break: only blocks opened and closed on one line go whole.
    // One set per thread: the body scan converts HTML on the thread pool.
    static thread_local const QRegularExpression blocks[] = {
        QRegularExpression(u"<script[^>]*>[^\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]*?</script>"_s,
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"<style[^>]*>[^\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]*?</style>"_s,
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"<head[^>]*>[^\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]*?</head>"_s,
            QRegularExpression::CaseInsensitiveOption),
    };
    static thread_local const QRegularExpression lineEnds(
        u"<(br|/p|/div|/tr|/h[1-6]|/li)[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    static thread_local const QRegularExpression tags(u"<[^>]+>"_s);
    QString text = html;
    for (const QRegularExpression &block : blocks)
        text.replace(block, u" "_s);
    text.replace(lineEnds, u"\n"_s);
    text.remove(tags);
    return decodeEntities(text);
}

QString decodeEntities(const QString &text)
{
    static const std::pair<QString, QString> entities[] = {
        { u"&nbsp;"_s, u" "_s },
        { u"&quot;"_s, u"\""_s },
        { u"&#39;"_s, u"'"_s },
        { u"&apos;"_s, u"'"_s },
        { u"&lt;"_s, u"<"_s },
        { u"&gt;"_s, u">"_s },
        { u"&amp;"_s, u"&"_s },
    };
    QString result = text;
    for (const auto &[entity, character] : entities)
        result.replace(entity, character, Qt::CaseInsensitive);
    return result;
}

QString cleanBodyText(const QString &text)
{
    QStringList kept;
    bool lastWasBlank = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isMailLineBreak(text.at(i)))
            continue;
        const QStringView piece = trimmedHorizontally(QStringView(text).sliced(start, i - start));
        start = i + 1;
        if (!piece.isEmpty()) {
            kept.append(piece.toString());
            lastWasBlank = false;
        } else if (!lastWasBlank) {
            kept.append(QString());
            lastWasBlank = true;
        }
    }
    return nonEmptyTrimmed(kept.join(u'\n')).value_or(QString());
}

QString truncateBody(const QString &text)
{
    const qsizetype cut = Graphemes::offsetAfter(text, maxBodyCharacters);
    if (cut >= text.size())
        return text;
    return text.left(cut) + u"\n\n[Message truncated — "_s + QString::number(Graphemes::count(text))
        + u" characters total. Ask to read a specific part if you need more.]"_s;
}

} // namespace GoogleMailLogic
