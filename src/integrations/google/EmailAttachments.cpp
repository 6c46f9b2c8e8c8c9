/*
 * Describes files for attachment to an e-mail and drafts the e-mail's text with a language model.
 * On the attachment side, a file URL becomes a record with name, type and size, and those sizes
 * are later summed against the limit. On the drafting side, generate masks the note, builds the
 * prompt, awaits the model and hands the reply to finish, which falls back to the user's own words
 * wherever the reply is unusable. A bad file is reported by an exception, a bad model reply never
 * is.
 */
#include "integrations/google/EmailAttachments.h"

#include "account/PrivacyRedactor.h"
#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"
#include "models/ChatEntry.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMimeDatabase>
#include <QtCore/QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace EmailAttachments {

// The sentence for what() is built once here. description() reads the kind and the filename, so
// m_what has to stay declared after both: members are initialised in declaration order.
AttachmentError::AttachmentError(Kind kind, QString filename)
    : m_kind(kind)
    , m_filename(std::move(filename))
    , m_what(description().toStdString())
{
}

QString AttachmentError::description() const
{
    switch (m_kind) {
    case Kind::isDirectory:
        return m_filename + u" is a folder — compress it first, then attach the zip."_s;
    case Kind::unreadable:
        return m_filename + u" couldn't be read. It may have been moved or renamed since it was attached."_s;
    case Kind::wouldExceedLimit:
        return m_filename + u" would put this message over Gmail's "_s + byteCountText(maxTotalBytes) + u" limit."_s;
    }
    return m_filename;
}

QString byteCountText(qint64 bytes)
{
    const auto scaled = [bytes](double unit, int decimals, const QString &name) -> QString {
        return QString::number(double(bytes) / unit, 'f', decimals) + u' ' + name;
    };
    // Each threshold sits where rounding would otherwise print 1000 of the smaller unit. 999,499
    // bytes gives "999 KB", while 999,500 would round to "1000 KB" and so moves on to "1.0 MB".
    // Likewise 999,950,000 bytes becomes "1.00 GB" instead of "1000.0 MB".
    if (bytes < 1000)
        return bytes == 1 ? u"1 byte"_s : QString::number(bytes) + u" bytes"_s;
    if (bytes < 999'500)
        return scaled(1e3, 0, u"KB"_s);
    if (bytes < 999'950'000)
        return scaled(1e6, 1, u"MB"_s);
    return scaled(1e9, 2, u"GB"_s);
}

QString mimeType(const QUrl &url)
{
    static const QMimeDatabase database;
    // MatchExtension looks at the name alone, so the file is not opened and need not exist.
    const QMimeType type = database.mimeTypeForFile(url.toLocalFile(), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return u"application/octet-stream"_s;
    return type.name();
}

EmailAttachment make(const QUrl &url)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The order of the checks picks the message. A missing file, a dangling link or a URL that is
    // not local (its path is empty) is unreadable, a folder gets its own advice to compress it,
    // and whatever else is not a regular file, such as a pipe, is unreadable again.
    if (!info.exists())
        throw AttachmentError(AttachmentError::Kind::unreadable, name);
    if (info.isDir())
        throw AttachmentError(AttachmentError::Kind::isDirectory, name);
    if (!info.isFile())
        throw AttachmentError(AttachmentError::Kind::unreadable, name);
    // The size is a snapshot taken now. The file may change before it is sent, so the sending code
    // measures it again.
    return EmailAttachment { QUuid::createUuid().toString(QUuid::WithoutBraces), url, name, mimeType(url), info.size() };
}

QString symbolName(const EmailAttachment &attachment)
{
    static const QMimeDatabase database;
    QMimeType type = database.mimeTypeForName(attachment.mimeType);
    // The recorded type comes first. The extension is tried only when that type is unknown or the
    // generic default, and if it says no more, the plain document symbol is used.
    if (!type.isValid() || type.isDefault())
        type = database.mimeTypeForFile(attachment.url.toLocalFile(), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return u"doc"_s;
    // The tests run from specific to general and the first match wins, so their order matters. An
    // SVG, for example, is an image type that also inherits from XML, and would show the code
    // symbol if the image prefix were tested later.
    const QString name = type.name();
    const auto under = [&](const QString &prefix) { return name.startsWith(prefix); };
    if (under(u"image/"_s))
        return u"photo"_s;
    if (under(u"video/"_s))
        return u"film"_s;
    if (under(u"audio/"_s))
        return u"waveform"_s;
    if (type.inherits(u"application/pdf"_s))
        return u"doc.richtext"_s;
    for (const QString &archive : { u"application/zip"_s, u"application/x-tar"_s, u"application/gzip"_s,
             u"application/x-7z-compressed"_s, u"application/x-rar"_s, u"application/x-bzip2"_s,
             u"application/x-xz"_s, u"application/x-compressed-tar"_s }) {
        // Office and OpenDocument files are zip containers and can inherit from application/zip.
        // Without the two name checks a spreadsheet would get the archive symbol and never reach
        // the sheet and slide tests below. A word-processing document passes all of these tests
        // and ends as "doc".
        if (type.inherits(archive) && !name.contains(u"officedocument"_s) && !name.contains(u"opendocument"_s))
            return u"doc.zipper"_s;
    }
    // CSV inherits from plain text, so this test has to precede the text/plain one.
    for (const QString &sheet : { u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s,
             u"application/vnd.ms-excel"_s, u"application/vnd.oasis.opendocument.spreadsheet"_s, u"text/csv"_s }) {
        if (type.inherits(sheet))
            return u"tablecells"_s;
    }
    for (const QString &slides : { u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s,
             u"application/vnd.ms-powerpoint"_s, u"application/vnd.oasis.opendocument.presentation"_s }) {
        if (type.inherits(slides))
            return u"rectangle.on.rectangle"_s;
    }
    // Source files mostly inherit from text/plain as well, so the code list must also stay ahead
    // of that test.
    for (const QString &code : { u"text/x-csrc"_s, u"text/x-c++src"_s, u"text/x-chdr"_s, u"text/x-python"_s,
             u"application/javascript"_s, u"text/javascript"_s, u"application/x-shellscript"_s, u"text/x-java"_s,
             u"text/rust"_s, u"text/x-go"_s, u"application/x-ruby"_s, u"text/x-csharp"_s, u"application/json"_s,
             u"application/xml"_s, u"text/html"_s, u"text/css"_s }) {
        if (type.inherits(code))
            return u"chevron.left.forwardslash.chevron.right"_s;
    }
    // Catches the remaining text types through inheritance, Markdown among them.
    if (type.inherits(u"text/plain"_s))
        return u"doc.text"_s;
    return u"doc"_s;
}

bool fitsLimit(const QList<EmailAttachment> &attached, const EmailAttachment &candidate)
{
    // The sum starts with the candidate, so a single file over the limit fails even with nothing
    // attached. The limit itself still fits: 26,214,400 bytes in total pass, one byte more does
    // not.
    qint64 total = candidate.byteCount;
    for (const EmailAttachment &attachment : attached)
        total += attachment.byteCount;
    return total <= maxTotalBytes;
}

} // namespace EmailAttachments

namespace EmailDrafter {

namespace {

// The reply shape asked for here is what parseRawDraft reads. Renaming the "subject" or "body" key
// in one place only would make finish fall back to the user's text for that field.
const QString drafterInstructions =
    u"You are writing an email on the sender's behalf. Respond with ONLY a single JSON object and nothing else — no prose, no explanation, no markdown code fence. The exact shape:\n{\"subject\":\"concise subject line\",\"body\":\"plain-text email body\"}\n\n"
    u"SUBJECT\n- Under 80 characters, no trailing period, in sentence case.\n- Specific enough to be recognisable in a crowded inbox: name the actual thing (\"Invoice 4021 — payment date?\"), never a generic placeholder like \"Quick question\" or \"Following up\".\n\n"
    u"BODY FORMAT — this is a real email, so it must look like one:\n- Plain text only. No markdown: no **bold**, no ##, no [links](…). A bare URL on its own is fine.\n- Structure it as: greeting line, blank line, one to three short paragraphs, blank line, sign-off. Separate every block with a blank line (\\n\\n in the JSON string) — a wall of text is the most common failure here.\n- Keep paragraphs to 1–3 sentences. Put the ask or the main point in the first paragraph; do not bury it under preamble.\n- Use a \"- \" bullet list only when the content genuinely is a list (several options, dates, or action items). Never bullet a single item.\n- Greeting: \"Hi <first name>,\" when a name is known, otherwise \"Hi there,\" — or \"Hello,\" for a clearly formal recipient.\n- Sign-off: a closing line (\"Thanks,\" / \"Best,\" / \"Cheers,\") then the sender's name on the next line.\n\n"
    u"VOICE\n- Write like a competent person in a hurry: direct, warm, specific. Match the sender's own register — casual description means a casual email.\n- Length follows the content. A one-line request stays a few sentences; do not pad it to look substantial.\n- Banned openers and filler, which read as machine-written: \"I hope this email finds you well\", \"I wanted to reach out\", \"I am writing to\", \"Please do not hesitate to\", \"At your earliest convenience\", \"Thank you in advance for your time\".\n- Never invent facts, numbers, dates, commitments, links, or attachments that are not in the description. If a specific detail is needed and absent, write around it rather than inventing one — leave a natural gap the sender can fill instead of a [BRACKETED PLACEHOLDER].\n- Write in the same language as the description."_s;

} // namespace

// Collects the blocks that apply and joins them with blank lines. The instructions and the
// description are always present; subject, recipients and sender add a block only when they have
// something to say.
QString prompt(const QString &description, const QString &subject, const QStringList &recipients,
    const std::optional<QString> &sender)
{
    QStringList blocks { drafterInstructions,
        u"What the email needs to say (the sender's rough description):\n"_s + description };
    // The trimmed copy only decides whether there is a subject. The block itself carries the
    // subject as it was given.
    QString sketched = subject;
    while (!sketched.isEmpty() && (sketched.front() == u' ' || sketched.front() == u'\t'))
        sketched.remove(0, 1);
    while (!sketched.isEmpty() && (sketched.back() == u' ' || sketched.back() == u'\t'))
        sketched.chop(1);
    if (!sketched.isEmpty())
        blocks.append(u"The sender already sketched this subject — refine it rather than replacing the topic:\n"_s + subject);
    if (!recipients.isEmpty())
        blocks.append(u"Recipients: "_s + recipients.join(u", "_s)
            + u"\nIf the description doesn't name the recipient, you may take a first name from the local part of a single address when it clearly is one (jane.doe@… → Jane). Don't guess from an address that is a role or an initialism (info@, jd@, team@) — use \"Hi there,\" instead. With multiple recipients, greet them collectively (\"Hi both,\" / \"Hi all,\")."_s);
    // An absent sender and an empty one are treated alike: no block, and so no advice on deriving
    // a name from the address.
    if (sender && !sender->isEmpty())
        blocks.append(u"It sends from "_s + *sender
            + u". If a sign-off name is needed and the description doesn't provide one, derive a plausible first name from that address the same way; if the address doesn't yield one, end at the closing line with no name rather than inventing one."_s);
    return blocks.join(u"\n\n"_s);
}

std::optional<RawDraft> parseRawDraft(const QString &reply)
{
    // Taking the span from the first "{" to the last "}" tolerates prose or a code fence around
    // the object. In "ok {}" the braces are at 3 and 4, so two characters are parsed. Two separate
    // objects in one reply form a single span that does not parse, which gives none.
    const qsizetype open = reply.indexOf(u'{');
    const qsizetype close = reply.lastIndexOf(u'}');
    if (open < 0 || close < 0 || open >= close)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.sliced(open, close - open + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    RawDraft draft;
    // Pairs each key with the draft field it fills, so both keys follow the same rules.
    for (const auto &[key, field] : { std::pair { u"subject"_s, &draft.subject }, std::pair { u"body"_s, &draft.body } }) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            continue;
        // A missing or null key merely leaves its field unset, but a value of another type rejects
        // the whole reply, including a field already read.
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    return draft;
}

QString fallbackSubject(const QString &text)
{
    // Skipping empty parts passes over leading line feeds. A first line made of blanks is not
    // empty and stays, is then trimmed to nothing, and gives "Quick note" even if text follows.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return u"Quick note"_s;
    QString first = nonEmptyTrimmed(lines.front()).value_or(QString());
    first.truncate(Graphemes::offsetAfter(first, 80));
    return first.isEmpty() ? u"Quick note"_s : first;
}

// Subject and body fall back independently, so a reply with only a usable body still contributes
// it. The subject is taken from the reply, then from the user's field, then from the note, and
// blank text counts as absent at each step.
GeneratedEmail finish(const QString &reply, const QString &description, const QString &subject)
{
    const auto raw = parseRawDraft(reply);
    GeneratedEmail result;
    if (auto proposed = raw && raw->subject ? nonEmptyTrimmed(*raw->subject) : std::nullopt)
        result.subject = *proposed;
    else if (auto given = nonEmptyTrimmed(subject))
        result.subject = *given;
    else
        result.subject = fallbackSubject(description);
    const auto body = raw && raw->body ? nonEmptyTrimmed(*raw->body) : std::nullopt;
    // The note is used untrimmed when the reply has no usable body.
    result.body = body.value_or(description);
    return result;
}

// The parameters are taken by value because the coroutine may outlive the caller's variables while
// it waits for the model.
QCoro::Task<GeneratedEmail> generate(QString description, QString subject, QStringList recipients,
    std::optional<QString> sender)
{
    // The masked note feeds the prompt as well as finish, so a draft that falls back to the note
    // carries the masked text too.
    const QString masked = PrivacyRedactor::redactCredentials(description);
    const QString text = prompt(masked, subject, recipients, sender);
    const QString reply = co_await completeInBackground(text);
    co_return finish(reply, masked, subject);
}

} // namespace EmailDrafter
