/*
 * Parses the bytes of one message with GMime and reduces them to an Envelope. readEnvelope drives
 * the helpers, each of which reads one kind of header or part and yields an empty result when it
 * is absent. Sender, date and thread root each have fallbacks, tried in order until one gives a
 * value. Only bytes in which GMime finds no message make the whole read fail; a missing header
 * just leaves its field empty.
 */
#include "platform/mail/MaildirMessage.h"

#include "platform/mail/MailGMime.h"

namespace MaildirMessage {

namespace {

// `keepNameOnly`: a mailbox without an address ("MAILER DAEMON <>") still counts, by its name.
void appendAddresses(InternetAddressList *list, QList<Address> &out, bool keepNameOnly = false)
{
    if (!list)
        return;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            // A group such as "Team: a@x, b@x;" is flattened into its members. The recursion
            // leaves keepNameOnly at false, so members without an address are dropped.
            appendAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const char *addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
            const char *name = internet_address_get_name(address);
            const QString shownName = name ? MailGMime::oneLine(QString::fromUtf8(name)) : QString();
            if ((addr && *addr) || (keepNameOnly && !shownName.isEmpty()))
                out.append({ addr ? QString::fromUtf8(addr) : QString(), shownName });
        }
    }
}

// "MAILER DAEMON <>": a display name and an empty address, which the address parser passes over.
std::optional<Address> nameOnlySender(GMimeObject *message)
{
    const char *raw = g_mime_object_get_header(message, "From");
    if (!raw)
        return std::nullopt;
    // Encoded words are decoded before the search for brackets, so the name comes out readable.
    const QString text = MailGMime::oneLine(MailGMime::takeUtf8(g_mime_utils_header_decode_text(nullptr, raw)));
    const qsizetype open = text.lastIndexOf(u'<');
    if (open < 0 || !text.endsWith(u'>'))
        return std::nullopt;
    QString name = text.first(open).trimmed();
    // The size check keeps a lone quote, which both starts and ends the text, from asking for a
    // slice of length -1.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.sliced(1, name.size() - 2).trimmed();
    // In "MAILER DAEMON <>" the bracket opens at 14 of 16 characters, so the length is 16 - 14 - 2
    // = 0 and the address is empty, leaving the name to identify the sender.
    const QString address = text.sliced(open + 1, text.size() - open - 2).trimmed();
    if (name.isEmpty() && address.isEmpty())
        return std::nullopt;
    return Address { address, name };
}

// The result is in UTC seconds, so dates written in different time zones compare directly: "Mon, 1
// Jan 2024 10:00:00 +0000" and the same instant written as 12:00:00 +0200 both give 1704103200.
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
    // The newest date of the Received: fields (each added by a hop, its date after the last ";"): the
    // topmost may carry none.
    GMimeHeaderList *headers = g_mime_object_get_header_list(message);
    const int count = headers ? g_mime_header_list_get_count(headers) : 0;
    std::optional<qint64> newest;
    for (int i = 0; i < count; ++i) {
        GMimeHeader *header = g_mime_header_list_get_header_at(headers, i);
        const char *name = header ? g_mime_header_get_name(header) : nullptr;
        if (!name || g_ascii_strcasecmp(name, "Received") != 0)
            continue;
        const char *value = g_mime_header_get_value(header);
        const QByteArray text(value ? value : "");
        const qsizetype semicolon = text.lastIndexOf(';');
        if (semicolon < 0)
            continue;
        // A field whose date does not parse is passed over without ending the search, and on equal
        // dates the earlier field stays.
        if (const auto date = headerDate(text.mid(semicolon + 1).trimmed().constData()); date && (!newest || *date > *newest))
            newest = date;
    }
    return newest;
}

// References lists ancestors oldest first, so the first id is the start of the thread: "<a@x>
// <b@x>" gives "a@x". The id comes without angle brackets, the same form as the Message-ID used as
// last fallback, so a reply and the message that began the thread share one value.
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

// Called by GMime for each part of the tree; multiparts are containers, not GMimePart objects, and
// are skipped. An attachment without a file name adds an empty string, so the list length still
// counts the attachments.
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
        envelope.subject = MailGMime::oneLine(QString::fromUtf8(subject));
    QList<Address> from;
    appendAddresses(g_mime_message_get_from(message.get()), from, true);
    // Only the first From mailbox becomes the sender. The raw header is examined only when the
    // address list yields nothing.
    if (!from.isEmpty())
        envelope.sender = from.first();
    else
        envelope.sender = nameOnlySender(object);
    appendAddresses(g_mime_message_get_to(message.get()), envelope.recipients);
    appendAddresses(g_mime_message_get_cc(message.get()), envelope.recipients);
    envelope.received = receivedDate(object);
    // Received: comes from the servers that carried the mail, while Date: is set by the sender's
    // side, so the latter serves only when no Received: date parses.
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
