// The Gmail message text, read back with GMime field by field, its exact bytes for two small
// drafts, the encoded words and file names, and the send_email input reader.
// test-unity: off
#include "integrations/google/GoogleMessageLogic.h"

#include "platform/mail/MailGMime.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GoogleToolLogic::MessageAttachment;

// Lets QtTest carry the attachment list through a table column and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(QList<MessageAttachment>)

namespace {

// A null list gives an empty string, which compares equal to joining an empty list of addresses.
QString addressList(InternetAddressList *list)
{
    return list ? MailGMime::takeUtf8(internet_address_list_to_string(list, nullptr, FALSE)) : QString();
}

// One part as GMime sees it; content holds the bytes after the transfer encoding has been undone.
struct ParsedPart {
    QString type;
    QString filename;
    QByteArray content;
};

// Lists the message's direct parts in order. It looks one level deep: a nested multipart is not a
// GMimePart and is skipped, so unexpected nesting shows up as a wrong number of parts.
QList<ParsedPart> partsOf(GMimeMessage *message)
{
    QList<ParsedPart> parts;
    GMimeObject *root = g_mime_message_get_mime_part(message);
    QList<GMimeObject *> objects;
    if (GMIME_IS_MULTIPART(root)) {
        for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(root)); ++i)
            objects.append(g_mime_multipart_get_part(GMIME_MULTIPART(root), i));
    } else {
        // A message without attachments has no multipart wrapper; its root is the text part
        // itself.
        objects.append(root);
    }
    for (GMimeObject *object : objects) {
        if (!GMIME_IS_PART(object))
            continue;
        GMimePart *part = GMIME_PART(object);
        const char *filename = g_mime_part_get_filename(part);
        // GMime returns null when a part has no name, as the text part does, and this is turned
        // into an empty string.
        parts.append({ MailGMime::takeUtf8(g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object))),
            filename ? QString::fromUtf8(filename) : QString(), MailGMime::decodedContent(part) });
    }
    return parts;
}

// Gives the same bytes on every run, starting 7, 138, 13. Because 131 is odd, any 256 bytes in a
// row hold each value once, so longer data includes zero, CR and LF, which would be damaged if it
// were handled as text.
QByteArray someBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) % 256);
    return bytes;
}

} // namespace

class GoogleMessageLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // GMime has to be initialised before the first message is parsed.
        MailGMime::ensureInitialized();
    }

    void messagesReadBack_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<MessageAttachment>>("attachments");

        QTest::newRow("plain, no copies") << u"ada@example.com"_s << QStringList { u"bob@example.com"_s } << QStringList()
                                          << u"Lunch on Friday"_s << u"Hi Bob,\n\nLunch?\n\nAda"_s
                                          << QList<MessageAttachment>();
        // The body mixes a lone CR with a CRLF, and both must come out as one CRLF. The subject is
        // long enough to need several encoded words and has an emoji joined from several code
        // points near its end.
        QTest::newRow("copies, long non-ASCII subject, CR line endings")
            << u"ada@example.com"_s << QStringList { u"bob@example.com"_s, u"cy@example.org"_s }
            << QStringList { u"dee@example.net"_s }
            << u"Überweisung für die Ferienwohnung in Zürich — Rückfrage zum Kaufvertrag 👨‍👩‍👧 und Schlüssel"_s
            << u"Zeile eins\rZeile zwei\r\nZeile drei 😀"_s << QList<MessageAttachment>();
        // A line break inside an address or subject would otherwise end the header and let the
        // rest pass as a Bcc header of its own.
        QTest::newRow("header injection is flattened")
            << u"ada@example.com\r\nBcc: eve@example.com"_s << QStringList { u"bob@example.com"_s } << QStringList()
            << u"Hi\r\nBcc: eve@example.com"_s << u"x"_s << QList<MessageAttachment>();
        // The 57 bytes of the last file fill exactly one base64 line. Its missing name must come
        // back as "attachment", and the CRLF at the end of the second file must survive unchanged.
        QTest::newRow("three attachments")
            << u"ada@example.com"_s << QStringList { u"bob@example.com"_s } << QStringList() << u"Files"_s
            << u"See attached."_s
            << QList<MessageAttachment> { { u"report.pdf"_s, u"application/pdf"_s, someBytes(5000) },
                   { u"Ünïcödé \"quoted\" name.txt"_s, u"text/plain"_s, "hello\r\n"_ba },
                   { QString(), u"application/octet-stream"_s, someBytes(57) } };
    }
    void messagesReadBack()
    {
        QFETCH(QString, from);
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QList<MessageAttachment>, attachments);

        const QByteArray text = GoogleToolLogic::mimeMessage(from, to, cc, subject, body, attachments);
        // CRLF only, and no line of the base64 parts longer than 76.
        QVERIFY(!QRegularExpression(u"[^\r]\n|\r[^\n]"_s).match(QString::fromUtf8(text)).hasMatch());
        // Splitting at LF leaves the CR on each line, so a full base64 line measures 77. Lines
        // with a colon and a space are headers, which may run longer.
        for (const QByteArray &line : text.split('\n'))
            QVERIFY2(line.size() <= 78 || line.contains(": "), line.constData());

        const auto message = MailGMime::parseMessage(text);
        QVERIFY(message);
        // The expected value is the cleaned sender, so in the injection row the text "Bcc: ..." is
        // still there, but as part of the From line.
        QCOMPARE(QString::fromUtf8(g_mime_object_get_header(GMIME_OBJECT(message.get()), "From")).trimmed(),
            GoogleToolLogic::headerSafe(from));
        QCOMPARE(addressList(g_mime_message_get_to(message.get())), to.join(u", "_s));
        QCOMPARE(addressList(g_mime_message_get_cc(message.get())), cc.join(u", "_s));
        // Parsed back, no row may contain a Bcc header, including the one that tries to add it
        // through the sender and the subject.
        QVERIFY(!g_mime_object_get_header(GMIME_OBJECT(message.get()), "Bcc"));
        QCOMPARE(QString::fromUtf8(g_mime_message_get_subject(message.get())), GoogleToolLogic::headerSafe(subject));

        const QList<ParsedPart> parts = partsOf(message.get());
        QCOMPARE(parts.size(), attachments.size() + 1);
        QCOMPARE(parts.front().type, u"text/plain"_s);
        QCOMPARE(QString::fromUtf8(parts.front().content), GoogleToolLogic::crlfBody(body));
        for (qsizetype i = 0; i < attachments.size(); ++i) {
            // Part 0 is the message body, so attachment i is found at i + 1.
            const ParsedPart &part = parts.at(i + 1);
            QCOMPARE(part.type, attachments.at(i).mimeType);
            // Double quotes in a name are replaced by single ones, because the name stands between
            // double quotes in the header. Letters outside ASCII must come back as they were.
            const QString expectedName = attachments.at(i).filename.isEmpty()
                ? u"attachment"_s
                : QString(attachments.at(i).filename).replace(u'"', u'\'');
            QCOMPARE(part.filename, expectedName);
            QCOMPARE(part.content, attachments.at(i).data);
        }
    }

    void exactBytes()
    {
        // The body's LF becomes CRLF before encoding: "Yo" with CR and LF is four bytes, giving
        // WW8NCg==. The empty copy list produces no Cc line at all.
        QCOMPARE(GoogleToolLogic::mimeMessage(u"a@x.io"_s, { u"b@x.io"_s }, {}, u"Hi"_s, u"Yo\n"_s, {}),
            "From: a@x.io\r\nTo: b@x.io\r\nSubject: Hi\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\nWW8NCg==\r\n"_ba);
        const QList<MessageAttachment> files { { u"a.txt"_s, u"text/plain"_s, "abc"_ba } };
        // The last argument fixes the boundary so that the bytes can be compared. An empty
        // recipient list still writes a "To: " line, unlike an empty Cc.
        QCOMPARE(GoogleToolLogic::mimeMessage(u"a@x.io"_s, {}, { u"c@x.io"_s }, u"S"_s, u"B"_s, files, u"==b=="_s),
            "From: a@x.io\r\nTo: \r\nCc: c@x.io\r\nSubject: S\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"==b==\"\r\n\r\n"
            "--==b==\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\nQg==\r\n"
            "--==b==\r\nContent-Type: text/plain; name=\"a.txt\"\r\nContent-Disposition: attachment; filename=\"a.txt\"\r\n"
            "Content-Transfer-Encoding: base64\r\n\r\nYWJj\r\n--==b==--\r\n"_ba);
        // A fresh boundary per message, in the documented form.
        const QByteArray first = GoogleToolLogic::mimeMessage(u"a@x.io"_s, {}, {}, u"S"_s, u"B"_s, files);
        QVERIFY(QRegularExpression(u"boundary=\"==quorvel-[0-9a-f-]{36}==\""_s).match(QString::fromUtf8(first)).hasMatch());
    }

    void base64Layout()
    {
        // Each line takes 57 bytes and turns them into 76 characters. 3 * 57 + 1 = 172 bytes
        // therefore make three full lines and one byte over, which becomes four characters with
        // padding.
        const QByteArray encoded = GoogleToolLogic::base64Lines(someBytes(3 * 57 + 1));
        const QList<QByteArray> lines = encoded.split('\n');
        // Four pieces, not five: there is no line break after the last line, so whoever joins
        // parts together has to add it.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), lines.at(0).left(76) + "\r");
        QCOMPARE(lines.at(3).size(), 4);
        QCOMPARE(QByteArray::fromBase64(QByteArray(encoded).replace("\r\n", "")), someBytes(3 * 57 + 1));
        QCOMPARE(GoogleToolLogic::base64Lines({}), QByteArray());
    }

    void encodedWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chunks"); // empty: unchanged
        // Plain ASCII passes through untouched, even its line break; removing line breaks is not
        // this function's job.
        QTest::newRow("ASCII") << u"Plain subject\r\n"_s << QStringList();
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("short") << u"Grüße"_s << QStringList { u"Grüße"_s };
        // 15 three-byte characters fill 45 bytes; the sixteenth starts a new word.
        QTest::newRow("45-byte chunks") << QString(16, QChar(0x20AC)) << QStringList { QString(15, QChar(0x20AC)), u"€"_s };
        // A family emoji is 18 bytes and is never split.
        const QString family = u"👨‍👩‍👧"_s;
        // Two letters and two families make 2 + 18 + 18 = 38 bytes. A third would reach 56, over
        // the 45, so it moves whole into the next word.
        QTest::newRow("clusters stay whole") << u"ab"_s + family + family + family
                                             << QStringList { u"ab"_s + family + family, family };
    }
    void encodedWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, chunks);
        const QString encoded = GoogleToolLogic::encodedHeaderWord(text);
        if (chunks.isEmpty()) {
            QCOMPARE(encoded, text);
            return;
        }
        QStringList expected;
        for (const QString &chunk : std::as_const(chunks))
            expected.append(u"=?UTF-8?B?"_s + QString::fromLatin1(chunk.toUtf8().toBase64()) + u"?="_s);
        // The words are folded with a CRLF and a space. Decoders drop white space between
        // neighbouring encoded words, so the text joins up again without a gap.
        QCOMPARE(encoded, expected.join(u"\r\n "_s));
    }

    void filenames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << u"report.pdf"_s << u"\"report.pdf\""_s;
        // Both characters are special inside a quoted header value, so they are replaced instead
        // of escaped: the quote by an apostrophe, the backslash by a hyphen. The outer space and
        // line break are trimmed.
        QTest::newRow("quotes and backslashes") << u" a\"b\\c.txt\r\n"_s << u"\"a'b-c.txt\""_s;
        QTest::newRow("empty") << u" \t"_s << u"\"attachment\""_s;
        // The limit covers the name alone; with its two quotes the result is 152 characters long.
        QTest::newRow("cut to 150") << QString(200, u'n') << u'"' + QString(150, u'n') + u'"';
    }
    void filenames()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(GoogleToolLogic::quotedFilename(name), quoted);
    }

    void sendInputs_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("failure"); // empty: read
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");

        // The number 3 in the list and the blank between the commas are skipped without a refusal,
        // and addresses are trimmed. A repeated address stays repeated. The subject is trimmed
        // too, but the body keeps its spaces.
        QTest::newRow("list and comma text")
            << R"({"to":["a@x.io", 3, " b@x.io "],"cc":"c@x.io, ,c@x.io","subject":" S ","body":"  Body  "})"_ba
            << QString() << QStringList { u"a@x.io"_s, u"b@x.io"_s } << QStringList { u"c@x.io"_s, u"c@x.io"_s };
        // Commas and blanks alone leave no address, which is reported like an absent field.
        QTest::newRow("no recipient") << R"({"to":" , ","subject":"S","body":"B"})"_ba
                                      << u"Missing required field 'to' (at least one recipient email address)."_s
                                      << QStringList() << QStringList();
        QTest::newRow("bad cc after good to") << R"({"to":"a@x.io","cc":"nope@x","subject":"S","body":"B"})"_ba
                                              << u"\"nope@x\" is not a valid email address."_s << QStringList()
                                              << QStringList();
        // The subject is missing here as well, so the message shows that the body is looked at
        // first.
        QTest::newRow("body blank before subject checked") << R"({"to":"a@x.io","body":" \n"})"_ba
                                                           << u"Missing required field 'body'."_s << QStringList()
                                                           << QStringList();
        // A subject that is not a string counts as missing.
        QTest::newRow("no subject") << R"({"to":"a@x.io","body":"B","subject":7})"_ba
                                    << u"Missing required field 'subject'."_s << QStringList() << QStringList();
    }
    void sendInputs()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, failure);
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        const QJsonObject object = QJsonDocument::fromJson(input).object();
        try {
            const auto read = GoogleToolLogic::sendEmailInput(object);
            // Reached only if nothing was thrown, so it catches input that should have been
            // refused. The opposite case, a refusal where none was expected, fails in the handler,
            // as the message then differs from the empty text.
            QVERIFY2(failure.isEmpty(), "read where a refusal was expected");
            QCOMPARE(read.to, to);
            QCOMPARE(read.cc, cc);
            // The subject and body are fixed here and not taken from the table, so any further row
            // that expects success has to use the same two values.
            QCOMPARE(read.subject, u"S"_s);
            QCOMPARE(read.body, u"  Body  "_s);
        } catch (const GoogleToolLogic::ToolInputError &error) {
            QCOMPARE(error.message(), failure);
        }
    }
};

QTEST_GUILESS_MAIN(GoogleMessageLogicTest)
#include "googlemessagelogictest.moc"
