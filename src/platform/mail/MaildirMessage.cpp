#include "platform/mail/MaildirMessage.h"

#include "platform/mail/MailGMime.h"

namespace MaildirMessage {

namespace {

void appendAddresses(InternetAddressList *list, QList<Address> &out)
{
    if (!list)
        return;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            appendAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char *addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            const char *name = internet_address_get_name(address);
            if (addr && *addr)
                out.append({ QString::fromUtf8(addr), name ? QString::fromUtf8(name).trimmed() : QString() });
        }
    }
}

std::optional<qint64> headerDate(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    GDateTime *date = g_mime_utils_header_decode_date(text);
    if (!date)
        return std::nullopt;
    const qint64 seconds = g_date_time_to_unix(date);
    g_date_time_unref(date);
    return seconds;
}

std::optional<qint64> receivedDate(GMimeObject *message)
{
    // The first Received: field is the topmost, added by the last hop; its date follows the last ";".
    const char *received = g_mime_object_get_header(message, "Received");
    if (!received)
        return std::nullopt;
    const QByteArray text(received);
    const qsizetype semicolon = text.lastIndexOf(';');
    return semicolon < 0 ? std::nullopt : headerDate(text.mid(semicolon + 1).trimmed().constData());
}

QString firstReference(GMimeObject *message, const char *header)
{
    const char *value = g_mime_object_get_header(message, header);
    if (!value)
        return {};
    GMimeReferences *references = g_mime_references_parse(nullptr, value);
    if (!references)
        return {};
    QString first;
    if (g_mime_references_length(references) > 0) {
        if (const char *id = g_mime_references_get_message_id(references, 0))
            first = QString::fromUtf8(id);
    }
    g_mime_references_free(references);
    return first;
}

void collectAttachment(GMimeObject *, GMimeObject *part, gpointer data)
{
    if (!GMIME_IS_PART(part) || !g_mime_part_is_attachment(GMIME_PART(part)))
        return;
    const char *name = g_mime_part_get_filename(GMIME_PART(part));
    static_cast<QStringList *>(data)->append(name ? QString::fromUtf8(name) : QString());
}

} // namespace

std::optional<Envelope> readEnvelope(const QByteArray &bytes)
{
    const MailGMime::Ptr<GMimeMessage> message = MailGMime::parseMessage(bytes);
    if (!message)
        return std::nullopt;
    GMimeObject *object = GMIME_OBJECT(message.get());
    Envelope envelope;
    if (const char *subject = g_mime_message_get_subject(message.get()))
        envelope.subject = QString::fromUtf8(subject).trimmed();
    QList<Address> from;
    appendAddresses(g_mime_message_get_from(message.get()), from);
    if (!from.isEmpty())
        envelope.sender = from.first();
    appendAddresses(g_mime_message_get_to(message.get()), envelope.recipients);
    appendAddresses(g_mime_message_get_cc(message.get()), envelope.recipients);
    envelope.received = receivedDate(object);
    if (!envelope.received)
        envelope.received = headerDate(g_mime_object_get_header(object, "Date"));
    envelope.threadRoot = firstReference(object, "References");
    if (envelope.threadRoot.isEmpty())
        envelope.threadRoot = firstReference(object, "In-Reply-To");
    if (envelope.threadRoot.isEmpty()) {
        if (const char *id = g_mime_message_get_message_id(message.get()))
            envelope.threadRoot = QString::fromUtf8(id);
    }
    g_mime_message_foreach(message.get(), collectAttachment, &envelope.attachments);
    return envelope;
}

} // namespace MaildirMessage
