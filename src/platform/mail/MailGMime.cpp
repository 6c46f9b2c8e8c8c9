/*
 * Wraps GMime and GLib so that callers get Qt values and owned pointers. A raw message has its
 * header block repaired, then goes to the parser; decodedContent() undoes a part's transfer
 * encoding, and decodeCharset() turns bytes into text with two fallbacks. parseMessage() is the
 * one function here that initializes GMime.
 */
#include "platform/mail/MailGMime.h"

#include "base/text/TextHelpers.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <mutex>

namespace MailGMime {

void ensureInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

namespace {

// "Name:" with a name of printable ASCII other than the colon.
bool isFieldLine(QByteArrayView line)
{
    // A colon at 0 is an empty name and -1 is no colon; both fail. "Subject: Hi" passes, "Dear
    // Ada: hello" does not, because of the space before the colon.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    return std::all_of(line.begin(), line.begin() + colon, [](char c) { return c > 32 && c < 127; });
}

// `bytes` with a blank line put before the first line of the header block that is no header.
QByteArray withHeadersEnded(const QByteArray &bytes)
{
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            return bytes; // the headers end as they should
        // The first line has no field before it to continue, so a leading blank there does not
        // count as folding.
        const bool continuation = pos > 0 && (line.front() == ' ' || line.front() == '\t');
        if (!continuation && !isFieldLine(line)) {
            if (pos == 0)
                return bytes; // no header at all
            QByteArray fixed = bytes;
            // "Subject: Hi\nHello\n" gets the extra line feed at offset 12, which makes "Hello"
            // the body instead of a broken header. One CR LF anywhere in the message decides for
            // CR LF.
            fixed.insert(pos, bytes.contains("\r\n") ? "\r\n" : "\n");
            return fixed;
        }
        pos = end + 1;
    }
    return bytes;
}

} // namespace

Ptr<GMimeMessage> parseMessage(const QByteArray &raw)
{
    ensureInitialized();
    const QByteArray bytes = withHeadersEnded(raw);
    Ptr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    Ptr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return Ptr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

QString oneLine(const QString &value)
{
    if (!value.contains(u'\n') && !value.contains(u'\r'))
        return value.trimmed();
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n\\x{2028}\\x{2029}]+\\s*"));
    return QString(value).replace(breaks, QStringLiteral(" ")).trimmed();
}

QString takeUtf8(char *text)
{
    if (!text)
        return {};
    // The text is copied before the free, as the GLib buffer is gone afterwards.
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

QString decodeCharset(const QByteArray &bytes, const char *charset)
{
    if (charset && *charset) {
        const char *name = g_mime_charset_iconv_name(charset);
        // UTF-8 needs no iconv; it goes straight to the decoding below.
        if (name && g_ascii_strcasecmp(name, "UTF-8") != 0 && g_ascii_strcasecmp(name, "utf8") != 0) {
            gsize read = 0;
            gsize written = 0;
            GError *error = nullptr;
            char *converted = g_convert(bytes.constData(), bytes.size(), "UTF-8", name, &read, &written, &error);
            if (error)
                g_error_free(error);
            if (converted) {
                // Given a place for the read count, g_convert stops without an error at a
                // character cut off at the end. A short count therefore means lost bytes, and the
                // next decoding is tried.
                const bool whole = read == static_cast<gsize>(bytes.size());
                QString text = QString::fromUtf8(converted, static_cast<qsizetype>(written));
                g_free(converted);
                if (whole)
                    return text;
            }
        }
    }
    if (std::optional<QString> utf8 = decodeUtf8(bytes))
        return *utf8;
    // Latin 1 gives every byte a character, so this last step cannot fail.
    return QString::fromLatin1(bytes);
}

QByteArray decodedContent(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return {};
    Ptr<GMimeStream> memory(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(content, memory.get()) < 0)
        return {};
    // The array belongs to the memory stream, which goes when this function returns, so the bytes
    // are copied out.
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    return array ? QByteArray(reinterpret_cast<const char *>(array->data), static_cast<qsizetype>(array->len))
                 : QByteArray();
}

} // namespace MailGMime
