/*
 * Reads the email a tool call asks for out of its JSON, and builds the bytes of a MIME message
 * from a sender, recipients, text and attachments. The reader stops at the first fault with a
 * ToolInputError whose text names it. The builder cleans header values first, encodes the subject
 * and file names next, and carries the body and each attachment as base64 lines. The functions
 * share no state, and sending is left to the caller.
 */
#include "integrations/google/GoogleMessageLogic.h"

#include "integrations/google/GoogleEventInputs.h"

#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QUuid>

#include <cstring>

using namespace Qt::StringLiterals;

namespace GoogleToolLogic {

namespace {

// 45 bytes become 60 base64 characters, and the 12 characters of "=?UTF-8?B?" and "?=" bring the
// word to 72, under the 75 that RFC 2047 allows. A multiple of 3 also means a full word needs no
// padding.
constexpr qsizetype encodedWordBytes = 45;
constexpr qsizetype base64LineLength = 76;
constexpr qsizetype maxFilenameCharacters = 150;

bool messageIsAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QString messageEncodedWord(const QByteArray &utf8)
{
    return u"=?UTF-8?B?"_s + QString::fromLatin1(utf8.toBase64()) + u"?="_s;
}

QStringList messageSafeAddresses(const QStringList &addresses)
{
    QStringList safe;
    safe.reserve(addresses.size());
    for (const QString &address : addresses)
        safe.append(headerSafe(address));
    return safe;
}

} // namespace

// Missing recipients are reported before a bad address, and a bad address before a missing body or
// subject, so input with several faults yields one error per call.
SendEmailInput sendEmailInput(const QJsonObject &input)
{
    SendEmailInput result;
    result.to = stringList(input, u"to"_s);
    if (result.to.isEmpty())
        throw ToolInputError(u"Missing required field 'to' (at least one recipient email address)."_s);
    result.cc = stringList(input, u"cc"_s);
    if (auto invalid = firstInvalidAddress(result.to, result.cc))
        throw ToolInputError(u"\""_s + *invalid + u"\" is not a valid email address."_s);
    // A body of blanks only is refused, but the trimmed text serves just for this test: the body
    // is stored with its own leading and trailing space.
    const QJsonValue body = input.value(u"body"_s);
    if (!body.isString() || !nonEmptyTrimmed(body.toString()))
        throw ToolInputError(u"Missing required field 'body'."_s);
    result.body = body.toString();
    const auto subject = stringInput(input, u"subject"_s);
    if (!subject)
        throw ToolInputError(u"Missing required field 'subject'."_s);
    result.subject = *subject;
    return result;
}

std::optional<QString> firstInvalidAddress(const QStringList &to, const QStringList &cc)
{
    // All of `to` is searched before `cc`, so with a bad address in both lists the error names the
    // one in `to`.
    for (const QStringList *list : { &to, &cc }) {
        for (const QString &address : *list) {
            if (!isValidAddress(address))
                return address;
        }
    }
    return std::nullopt;
}

// A line break inside a value would end its header line and let the rest be read as another
// header. " Hi\r\nCc: x " comes out as "Hi  Cc: x" on one line, with one space for each of the two
// characters replaced. Text made only of blanks comes out empty.
QString headerSafe(const QString &text)
{
    QString safe = text;
    safe.replace(u'\r', u' ').replace(u'\n', u' ');
    qsizetype begin = 0;
    qsizetype end = safe.size();
    while (begin < end && (safe.at(begin) == u' ' || safe.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (safe.at(end - 1) == u' ' || safe.at(end - 1) == u'\t'))
        --end;
    return safe.mid(begin, end - begin);
}

QString encodedHeaderWord(const QString &text)
{
    if (messageIsAscii(text))
        return text;
    QStringList words;
    QByteArray chunk;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    // Steps from one grapheme boundary to the next until the finder returns -1, so an accent or a
    // joined emoji stays in the same word as its base character.
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        const QByteArray character = QStringView(text).sliced(from, to - from).toUtf8();
        from = to;
        // With "é" at 2 bytes, 22 of them fill 44 bytes and the 23rd would make 46, so it opens a
        // new word. The test for an empty chunk keeps a single cluster of more than 45 bytes from
        // first emitting an empty word.
        if (!chunk.isEmpty() && chunk.size() + character.size() > encodedWordBytes) {
            words.append(messageEncodedWord(chunk));
            chunk.clear();
        }
        chunk += character;
    }
    if (!chunk.isEmpty())
        words.append(messageEncodedWord(chunk));
    // The break and space fold the header over several lines. Mail readers drop the white space
    // between neighbouring encoded words, so the pieces join without a gap.
    return words.join(u"\r\n "_s);
}

QString quotedFilename(const QString &filename)
{
    QString name = headerSafe(filename);
    // Quote and backslash have a meaning inside a quoted string, so they are swapped for plain
    // characters rather than escaped.
    name.replace(u'"', u'\'').replace(u'\\', u'-');
    // The cut has to come before the encoding, or it could end in the middle of an encoded word.
    name.truncate(Graphemes::offsetAfter(name, maxFilenameCharacters));
    if (name.isEmpty())
        name = u"attachment"_s;
    return u'"' + encodedHeaderWord(name) + u'"';
}

QByteArray base64Lines(const QByteArray &data)
{
    QByteArray out;
    appendBase64Lines(out, data);
    return out;
}

void appendBase64Lines(QByteArray &out, const QByteArray &data)
{
    // Blocks of whole lines (57 bytes encode to 76 characters) stay in the cache and are copied
    // straight to their place in `out`, so the encoded file never exists twice.
    constexpr qsizetype lineBytes = base64LineLength / 4 * 3;
    // 57 bytes a line times 1024 lines is 58368 bytes. As this is a multiple of 3, no block but
    // the last can end in padding.
    constexpr qsizetype blockBytes = lineBytes * 1024;
    // 100 bytes give 136 characters in 2 lines, so one CRLF is added and `out` grows by 138. Empty
    // data has 0 lines, and the max keeps its -1 breaks from shrinking `out`.
    const qsizetype encodedSize = (data.size() + 2) / 3 * 4;
    const qsizetype lines = (encodedSize + base64LineLength - 1) / base64LineLength;
    const qsizetype start = out.size();
    out.resize(start + encodedSize + 2 * std::max<qsizetype>(lines - 1, 0));
    // Taken after the resize, which may move the buffer. The loop writes through this raw pointer
    // without checks, so the size computed above must match what it writes.
    char *to = out.data() + start;
    for (qsizetype from = 0; from < data.size(); from += blockBytes) {
        const QByteArray encoded
            = QByteArray::fromRawData(data.constData() + from, std::min(blockBytes, data.size() - from)).toBase64();
        for (qsizetype at = 0; at < encoded.size(); at += base64LineLength) {
            // The break goes before each line except the very first, which leaves none at the end;
            // mimeMessage adds its own.
            if (from > 0 || at > 0) {
                *to++ = '\r';
                *to++ = '\n';
            }
            const qsizetype length = std::min(base64LineLength, encoded.size() - at);
            std::memcpy(to, encoded.constData() + at, size_t(length));
            to += length;
        }
    }
}

QString crlfBody(const QString &body)
{
    QString text = body;
    // The order matters: CRLF is folded to LF first, or its CR and LF would end up as two breaks.
    // "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\r\n"_s);
    return text;
}

QByteArray mimeMessage(const QString &from, const QStringList &to, const QStringList &cc, const QString &subject,
    const QString &body, const QList<MessageAttachment> &attachments, const std::optional<QString> &boundary)
{
    QStringList headers { u"From: "_s + headerSafe(from), u"To: "_s + messageSafeAddresses(to).join(u", "_s) };
    if (!cc.isEmpty())
        headers.append(u"Cc: "_s + messageSafeAddresses(cc).join(u", "_s));
    // headerSafe has to run before the encoding, since the CRLF that folds a long subject must
    // survive.
    headers.append(u"Subject: "_s + encodedHeaderWord(headerSafe(subject)));
    headers.append(u"MIME-Version: 1.0"_s);
    const QByteArray bodyBase64 = base64Lines(crlfBody(body).toUtf8());
    const QString typeLine = u"Content-Type: text/plain; charset=\"UTF-8\""_s;
    const QString encodingLine = u"Content-Transfer-Encoding: base64"_s;

    // A message without attachments is a single text part, and `boundary` is ignored.
    if (attachments.isEmpty()) {
        headers.append(typeLine);
        headers.append(encodingLine);
        return headers.join(u"\r\n"_s).toUtf8() + "\r\n\r\n" + bodyBase64 + "\r\n";
    }

    // The mark can't occur in the content: a delimiter line starts with "--", and standard base64
    // has no hyphen.
    const QByteArray mark = boundary.value_or(u"==quorvel-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() + u"=="_s).toUtf8();
    headers.append(u"Content-Type: multipart/mixed; boundary=\""_s + QString::fromUtf8(mark) + u'"');
    qsizetype total = bodyBase64.size() + 1024;
    // An estimate for the reserve only: the encoded size, 2 more characters for every 76, and 512
    // for the part's headers. A low guess costs a reallocation, not data.
    for (const MessageAttachment &attachment : attachments)
        total += (attachment.data.size() + 2) / 3 * 4 * 78 / 76 + 512;
    QByteArray message;
    message.reserve(total);
    message += headers.join(u"\r\n"_s).toUtf8();
    message += "\r\n\r\n--" + mark + "\r\n" + typeLine.toUtf8() + "\r\n" + encodingLine.toUtf8() + "\r\n\r\n" + bodyBase64;
    for (const MessageAttachment &attachment : attachments) {
        const QByteArray name = quotedFilename(attachment.filename).toUtf8();
        // The CRLF before "--" belongs to the delimiter, so it ends the previous part without
        // adding to its content. The empty line after the headers starts the data.
        message += "\r\n--" + mark + "\r\nContent-Type: " + headerSafe(attachment.mimeType).toUtf8() + "; name=" + name
            + "\r\nContent-Disposition: attachment; filename=" + name + "\r\n" + encodingLine.toUtf8() + "\r\n\r\n";
        appendBase64Lines(message, attachment.data);
    }
    message += "\r\n--" + mark + "--\r\n";
    return message;
}

} // namespace GoogleToolLogic
