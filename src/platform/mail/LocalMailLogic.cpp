#include "platform/mail/LocalMailLogic.h"

#include "platform/mail/MailGMime.h"
#include "platform/mail/MailText.h"

#include <QtCore/QLocale>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace LocalMailLogic {

namespace {

bool partIsAttachment(GMimeObject *object)
{
    GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
    const char *kind = disposition ? g_mime_content_disposition_get_disposition(disposition) : nullptr;
    return kind && QByteArray(kind).trimmed().toLower().startsWith("attachment");
}

std::optional<QString> findTextPart(GMimeObject *object, const char *subtype, int depth);

// "Content-Type: text" with no subtype: text/plain (RFC 2045 makes a type it cannot read plain text).
bool isBareTextType(GMimeObject *object)
{
    const char *raw = g_mime_object_get_header(object, "Content-Type");
    if (!raw)
        return false;
    const QByteArray type = QByteArray(raw).split(';').first().trimmed().toLower();
    return type == "text";
}

// A text part whose content is set out as a multipart's, by the boundary its type names: read as that
// multipart.
std::optional<QString> findTextInBoundedPart(
    GMimeContentType *type, const QByteArray &content, const char *subtype, int depth)
{
    const char *boundary = g_mime_content_type_get_parameter(type, "boundary");
    if (!boundary || !*boundary || !content.contains(QByteArray(QByteArray("--") + boundary)))
        return std::nullopt;
    const QByteArray wrapped = QByteArray("MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"")
        + boundary + "\"\r\n\r\n" + content;
    const MailGMime::Ptr<GMimeMessage> inner = MailGMime::parseMessage(wrapped);
    if (!inner)
        return std::nullopt;
    return findTextPart(g_mime_message_get_mime_part(inner.get()), subtype, depth + 1);
}

std::optional<QString> findTextPart(GMimeObject *object, const char *subtype, int depth)
{
    if (!object || depth >= maxPartDepth)
        return std::nullopt;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        if (!g_mime_multipart_get_boundary(multipart))
            return std::nullopt;
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            if (std::optional<QString> text = findTextPart(g_mime_multipart_get_part(multipart, i), subtype, depth + 1))
                return text;
        }
        return std::nullopt;
    }
    if (!GMIME_IS_PART(object))
        return std::nullopt;
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!type || partIsAttachment(object))
        return std::nullopt;
    const bool bare = isBareTextType(object);
    if (!bare && g_mime_content_type_is_type(type, "text", "*") && g_mime_content_type_get_parameter(type, "boundary")) {
        if (std::optional<QString> inner
            = findTextInBoundedPart(type, MailGMime::decodedContent(GMIME_PART(object)), subtype, depth))
            return inner;
    }
    if (bare ? qstrcmp(subtype, "plain") != 0 : !g_mime_content_type_is_type(type, "text", subtype))
        return std::nullopt;
    const QByteArray bytes = MailGMime::decodedContent(GMIME_PART(object));
    QString text = MailGMime::decodeCharset(bytes, g_mime_content_type_get_parameter(type, "charset"));
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString bodyText(const QByteArray &messageBytes)
{
    const MailGMime::Ptr<GMimeMessage> message = MailGMime::parseMessage(messageBytes);
    if (!message)
        return {};
    GMimeObject *root = g_mime_message_get_mime_part(message.get());
    QString text;
    if (std::optional<QString> plain = findTextPart(root, "plain", 0))
        text = *plain;
    else if (std::optional<QString> html = findTextPart(root, "html", 0))
        text = MailText::htmlToText(*html);
    return MailText::truncateBody(MailText::cleanBodyText(text));
}

QString decodeEncodedWords(const QString &value)
{
    if (!value.contains(u"=?"_s))
        return value;
    MailGMime::ensureInitialized();
    return MailGMime::oneLine(MailGMime::takeUtf8(g_mime_utils_header_decode_text(nullptr, value.toUtf8().constData())));
}

QString promptNotes(const std::optional<QDateTime> &newest, const QDateTime &now, bool bodyScanTruncated,
    qint64 thresholdSeconds, const QTimeZone &zone)
{
    QStringList notes;
    if (!newest) {
        notes.append(u"There is no mail on this computer to search — the mail folder is set up but holds no "
                     "messages. Say that plainly rather than reporting that nothing matched."_s);
    } else if (newest->msecsTo(now) > thresholdSeconds * 1000) {
        const QString date = QLocale::c().toString(newest->toTimeZone(zone), u"d MMMM yyyy"_s);
        notes.append(u"This computer's mail was last synced on "_s + date
            + u", so no message received after that date exists here to be found. If the user is asking "
              "about mail more recent than that, say plainly that you can only see mail up to that date and "
              "that syncing their mail client will fetch the rest. Do not report an absence of messages as "
              "though the mailbox were up to date."_s);
    }
    if (bodyScanTruncated) {
        notes.append(u"Only the most recent messages matching the other filters had their contents searched, so "
                     "a match in an older one may have been missed. Say so if the user asks whether this was "
                     "exhaustive, and suggest narrowing with from: or newer_than:."_s);
    }
    return notes.isEmpty() ? QString() : u"\n\n"_s + notes.join(u"\n\n"_s);
}

} // namespace LocalMailLogic
