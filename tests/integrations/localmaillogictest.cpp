/*
 * Checks how a raw mail message becomes readable text, how encoded words in header values are
 * decoded, and which notes about the local mailbox are added to a prompt. Three of the checks pair
 * a _data() slot, which fills a table, with the slot of the same name that Qt Test runs once per
 * row; the cut of long bodies stands alone. Messages are built with MaildirFixture or read from
 * .eml files. The table rows compare the entire result with a literal, so wording and blank lines
 * matter as much as content.
 */
#include "platform/mail/LocalMailLogic.h"

#include "support/MaildirFixture.h"

#include <QtCore/QFile>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Mail = MaildirFixture::Mail;

// Lets a data column carry an optional time. The macro has to stand at global scope, ahead of the
// addColumn() and QFETCH calls that name the type.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// Reads one .eml file from the mail folder under QUORVEL_FIXTURES_DIR. A file that can't be opened
// yields empty bytes, so a missing fixture shows up as a text mismatch in its row and not as an
// open error.
QByteArray mailFixture(const QString &name)
{
    QFile file(QStringLiteral(QUORVEL_FIXTURES_DIR) + u"/mail/"_s + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class LocalMailLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bodyText_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("expected");

        // Spaces at both ends of a line go, the run of four newlines shrinks to one blank line,
        // and the newline at the end is dropped.
        QTest::newRow("plain, lines cleaned") << MaildirFixture::message(Mail { .body = "  Hi there.  \n\n\n\nBye\n" })
                                              << u"Hi there.\n\nBye"_s;
        QTest::newRow("no content type counts as plain")
            << MaildirFixture::part({ "From: a@example.com", "Subject: x" }, "Just text\n") << u"Just text"_s;

        // These two parts are reused by several rows below, so changing their text means changing
        // each expected value that quotes them.
        const QByteArray plain = MaildirFixture::part({ "Content-Type: text/plain; charset=utf-8" }, "The plain one");
        const QByteArray html = MaildirFixture::part(
            { "Content-Type: text/html; charset=utf-8" }, "<p>The <b>HTML</b> one &amp; more</p>");
        // The HTML part is placed first, so taking simply the first readable part would fail this
        // row.
        QTest::newRow("alternative prefers plain") << MaildirFixture::message(Mail {
            .contentType = "multipart/alternative; boundary=\"alt\"", .body = MaildirFixture::multipart("alt", { html, plain }) })
                                                   << u"The plain one"_s;
        QTest::newRow("HTML only is converted") << MaildirFixture::message(Mail {
            .contentType = "multipart/alternative; boundary=\"alt\"", .body = MaildirFixture::multipart("alt", { html }) })
                                                << u"The HTML one & more"_s;
        // This part is text/plain and comes first in its message; only its attachment disposition
        // keeps it from being taken as the body.
        const QByteArray attached = MaildirFixture::part(
            { "Content-Type: text/plain; name=\"notes.txt\"", "Content-Disposition: attachment; filename=\"notes.txt\"" },
            "Attached notes");
        // Only white space: it must not win over the HTML part merely because it is plain text.
        const QByteArray blank = MaildirFixture::part({ "Content-Type: text/plain" }, " \r\n \r\n");
        QTest::newRow("attachment and blank plain passed over") << MaildirFixture::message(Mail {
            .contentType = "multipart/mixed; boundary=\"mix\"", .body = MaildirFixture::multipart("mix", { attached, blank, html }) })
                                                                << u"The HTML one & more"_s;
        // The body has delimiter lines for "x", but the header names no boundary. The delimiters
        // must not be guessed from the body, so the result is empty.
        QTest::newRow("multipart without a boundary has no text")
            << MaildirFixture::message(Mail { .contentType = "multipart/mixed", .body = "--x\r\n\r\nhidden\r\n--x--\r\n" })
            << QString();
        // The line break falls after ten characters, in the middle of a four-character base64
        // group. Decoding line by line would garble the text, so the breaks have to go first.
        QTest::newRow("base64 with line breaks")
            << MaildirFixture::message(Mail { .transferEncoding = "base64", .body = "SGVsbG8sIG\r\nJhc2U2NCE=\r\n" })
            << u"Hello, base64!"_s;
        // The two escapes =C3=A9 form a single é, so the escapes must become bytes before the
        // charset is applied. An equals sign at a line's end joins "li" and "ne", while =3D stands
        // for a literal equals sign.
        QTest::newRow("quoted-printable: soft breaks and bytes")
            << MaildirFixture::message(Mail { .transferEncoding = "quoted-printable",
                   .body = "Caf=C3=A9 au lait, a long li=\r\nne joined; 2+2=3D4\r\n" })
            << u"Café au lait, a long line joined; 2+2=4"_s;
        // The literal is split after \xdf because a hex escape takes every hex digit that follows;
        // the "e" would otherwise become part of the escape.
        QTest::newRow("Latin-1 charset") << MaildirFixture::message(Mail {
            .contentType = "text/plain; charset=iso-8859-1", .body = "Gr\xfc\xdf" "e aus K\xf6ln" })
                                         << u"Grüße aus Köln"_s;
        // Byte F6 followed by "l" is not valid UTF-8, so the label can't be followed; read as
        // Latin-1 the byte is ö.
        QTest::newRow("UTF-8 label on Latin-1 bytes falls back")
            << MaildirFixture::message(Mail { .contentType = "text/plain; charset=utf-8", .body = "K\xf6ln" })
            << u"Köln"_s;
        QTest::newRow("unknown charset read as UTF-8")
            << MaildirFixture::message(Mail { .contentType = "text/plain; charset=x-unknown", .body = "Caf\xc3\xa9" })
            << u"Café"_s;
        // Bytes 93 and 94 are curly quotes in windows-1252 but control codes in ISO 8859-1, so
        // this row fails if the two charsets are treated alike.
        QTest::newRow("windows-1252 quotes") << MaildirFixture::message(Mail {
            .contentType = "text/plain; charset=windows-1252", .body = "\x93quoted\x94" })
                                             << u"\u201Cquoted\u201D"_s;
        // This row and the next sit on either side of the depth limit: nested(11) still gives its
        // text, nested(12) gives nothing.
        QTest::newRow("twelve levels are read") << MaildirFixture::message(MaildirFixture::nested(11, "deep text"))
                                                << u"deep text"_s;
        QTest::newRow("thirteen levels are not") << MaildirFixture::message(MaildirFixture::nested(12, "too deep"))
                                                 << QString();
        // Message files as real mail writes them.
        QTest::newRow("bare text type is plain text")
            << mailFixture(u"text-without-subtype.eml"_s) << u"Plain words under a bare text type."_s;
        QTest::newRow("body right after the headers")
            << mailFixture(u"no-blank-line.eml"_s)
            << u"This line is the body: no blank line came before it.\nAnd so is this one."_s;
        QTest::newRow("HTML part that names a boundary")
            << mailFixture(u"html-with-boundary.eml"_s) << u"Hello there & welcome"_s;
    }
    void bodyText()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        QCOMPARE(LocalMailLogic::bodyText(message), expected);
    }

    void longBodyIsCut()
    {
        // Of 7000 characters the first 6000 stay, and the notice after them gives the full length,
        // not the number cut. Only the start is compared, which leaves the rest of the notice free
        // to change.
        const QString text = LocalMailLogic::bodyText(MaildirFixture::message(Mail { .body = QByteArray(7000, 'x') }));
        QVERIFY(text.startsWith(QString(6000, u'x') + u"\n\n[Message truncated — 7000 characters total."_s));
    }

    void encodedWords_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no encoded word") << u"Plain subject"_s << u"Plain subject"_s;
        QTest::newRow("base64 word") << u"=?UTF-8?B?R3LDvMOfZQ==?="_s << u"Grüße"_s;
        QTest::newRow("q word, underscore is a space") << u"=?iso-8859-1?Q?Caf=E9_au_lait?="_s << u"Café au lait"_s;
        // White space that only separates two encoded words is not part of the text, so a long
        // value split over several words joins up again. Spaces next to ordinary text stay, as the
        // next row shows.
        QTest::newRow("space between two words goes")
            << u"=?UTF-8?Q?Hello?= =?UTF-8?Q?World?="_s << u"HelloWorld"_s;
        QTest::newRow("text around a word stays") << u"Re: =?UTF-8?Q?Caf=C3=A9?= tomorrow"_s << u"Re: Café tomorrow"_s;
        // An opener that never becomes a complete encoded word is ordinary text, and nothing after
        // it may be lost.
        QTest::newRow("lone opener keeps its tail") << u"Price =? unknown"_s << u"Price =? unknown"_s;
    }
    void encodedWords()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(LocalMailLogic::decodeEncodedWords(value), expected);
    }

    void promptNotes_data()
    {
        // A fixed time makes the ages exact to the second. promptNotes() builds the same instant
        // again, so both must change together.
        const QDateTime now(QDate(2024, 7, 17), QTime(12, 0), QTimeZone::utc());
        QTest::addColumn<std::optional<QDateTime>>("newest");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("expected");
        const QString noMail = u"There is no mail on this computer to search — the mail folder is set up but holds no "
                               "messages. Say that plainly rather than reporting that nothing matched."_s;
        const QString scan = u"Only the most recent messages matching the other filters had their contents searched, "
                             "so a match in an older one may have been missed. Say so if the user asks whether this was "
                             "exhaustive, and suggest narrowing with from: or newer_than:."_s;
        QTest::newRow("fresh mail, nothing to say") << std::optional<QDateTime>(now.addSecs(-3600)) << false << QString();
        // An empty optional means there is no mail at all. Both notes then appear, the one about
        // missing mail first, each led by a blank line.
        QTest::newRow("no mail and a cut scan") << std::optional<QDateTime>() << true
                                                << u"\n\n"_s + noMail + u"\n\n"_s + scan;
        // 172'800 seconds are 48 hours. A mailbox exactly that old is still silent; the note needs
        // one second more, as the next row shows.
        QTest::newRow("exactly the threshold old") << std::optional<QDateTime>(now.addSecs(-172'800)) << false << QString();
        // Noon on 17 July less 172'801 seconds is 11:59:59 on 15 July, which gives the date in the
        // note.
        QTest::newRow("a second older")
            << std::optional<QDateTime>(now.addSecs(-172'801)) << false
            << u"\n\nThis computer's mail was last synced on 15 July 2024, so no message received after that date "
               "exists here to be found. If the user is asking about mail more recent than that, say plainly that you "
               "can only see mail up to that date and that syncing their mail client will fetch the rest. Do not "
               "report an absence of messages as though the mailbox were up to date."_s;
    }
    void promptNotes()
    {
        QFETCH(std::optional<QDateTime>, newest);
        QFETCH(bool, truncated);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2024, 7, 17), QTime(12, 0), QTimeZone::utc());
        // UTC is passed for the display zone, so the date in the note does not depend on the
        // machine running the test.
        QCOMPARE(LocalMailLogic::promptNotes(newest, now, truncated, LocalMailLogic::syncNoteThresholdSeconds,
                     QTimeZone::utc()),
            expected);
    }
};

QTEST_GUILESS_MAIN(LocalMailLogicTest)
#include "localmaillogictest.moc"
