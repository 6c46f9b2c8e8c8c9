// The Google tool catalog and prompt section, the notes for turns that cannot use the tools, and
// the attachment records and draft writer's reply reading.
#include "integrations/google/EmailAttachments.h"
#include "integrations/google/GoogleToolCatalog.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Areas = std::set<GoogleToolArea>;

// Checks the pure text and data side of the Google tools: which tool specs and prompt rules result
// from a set of areas and the read and send flags, and which notes explain that the tools can't be
// used. It also covers attachment records made from real temporary files, and how a drafted email
// is read out of a model's reply. Most tests are tables whose data method feeds the method of the
// same name. No state is shared between tests. Registering the set type lets it serve as a data
// column.
Q_DECLARE_METATYPE(Areas)

namespace {

// Keeps the order of the specs, so the comparison also pins the order of the catalog. A spec
// without a name gives an empty string and shows up as a mismatch instead of vanishing.
QStringList specNames(const QList<QJsonObject> &specs)
{
    QStringList names;
    for (const QJsonObject &spec : specs)
        names.append(spec.value(u"name"_s).toString());
    return names;
}

} // namespace

class GoogleCatalogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void catalogs_data()
    {
        QTest::addColumn<Areas>("areas");
        QTest::addColumn<bool>("canRead");
        QTest::addColumn<bool>("canSend");
        QTest::addColumn<QStringList>("names");
        // Both flags are on here, yet without an area there is nothing to offer.
        QTest::newRow("none") << Areas {} << true << true << QStringList();
        QTest::newRow("calendar") << Areas { GoogleToolArea::calendar } << true << true
                                  << QStringList { u"list_calendar_events"_s, u"create_calendar_event"_s,
                                         u"update_calendar_event"_s, u"delete_calendar_event"_s };
        // Within mail the flags divide the tools: reading brings the search and read tools,
        // sending brings only send_email.
        QTest::newRow("mail, read only") << Areas { GoogleToolArea::mail } << true << false
                                         << QStringList { u"search_email"_s, u"read_email"_s };
        QTest::newRow("mail, send only") << Areas { GoogleToolArea::mail } << false << true
                                         << QStringList { u"send_email"_s };
    }
    void catalogs()
    {
        QFETCH(Areas, areas);
        QFETCH(bool, canRead);
        QFETCH(bool, canSend);
        QFETCH(QStringList, names);
        const QList<QJsonObject> specs = GoogleToolLogic::toolSpecs(areas, canRead, canSend);
        QCOMPARE(specNames(specs), names);
        for (const QJsonObject &spec : specs) {
            // A missing schema becomes an empty object, so the type comparison below fails instead
            // of the test crashing.
            const QJsonObject schema = spec.value(u"input_schema"_s).toObject();
            QCOMPARE(schema.value(u"type"_s).toString(), u"object"_s);
            // The key must be present even for a tool that demands no input; an empty array
            // passes.
            QVERIFY(schema.value(u"required"_s).isArray());
            // The mail results carry no links, so no description may offer one.
            QVERIFY(!spec.value(u"description"_s).toString().contains(u"Link"_s));
        }
    }

    // Only the start of each rule is listed, so the rest of its wording may change freely, but the
    // number and order of the rules may not.
    void promptSections_data()
    {
        QTest::addColumn<Areas>("areas");
        QTest::addColumn<bool>("canRead");
        QTest::addColumn<bool>("canSend");
        QTest::addColumn<QString>("capabilities");
        QTest::addColumn<QStringList>("ruleStarts");
        QTest::newRow("everything") << Areas { GoogleToolArea::calendar, GoogleToolArea::mail } << true << true
                                    << u" You can read and manage their primary Google Calendar, search and read the mail synced to this computer, and send email from their Gmail address using the provided tools."_s
                                    << QStringList { u"Before updating"_s, u"Deletions are approved"_s, u"Emails are reviewed"_s,
                                           u"For any question"_s, u"read_email needs"_s, u"Quote or summarise"_s,
                                           u"Mail results contain no links"_s, u"If a tool reports"_s };
        // A missing ability costs the section its own rules and puts an explanation of how to
        // enable it first. Here the rules on deletions and email review are gone.
        QTest::newRow("mail that can only be read")
            << Areas { GoogleToolArea::mail } << true << false
            << u" You can search and read the mail synced to this computer using the provided tools."_s
            << QStringList { u"Sending is unavailable. Connect Google in Settings → Integrations to send through Gmail. Local mail reading uses a separate connection."_s,
                   u"For any question"_s, u"read_email needs"_s, u"Quote or summarise"_s, u"Mail results contain no links"_s,
                   u"If a tool reports"_s };
        QTest::newRow("mail that can only be sent")
            << Areas { GoogleToolArea::mail } << false << true
            << u" You can send email from their Gmail address using the provided tools."_s
            << QStringList { u"Reading is unavailable. Choose your local mail folder in Settings → Integrations."_s,
                   u"Emails are reviewed"_s, u"If a tool reports"_s };
    }
    void promptSections()
    {
        QFETCH(Areas, areas);
        QFETCH(bool, canRead);
        QFETCH(bool, canSend);
        QFETCH(QString, capabilities);
        QFETCH(QStringList, ruleStarts);
        // Given in UTC on purpose: 19:05 UTC in July is 12:05 in Los Angeles at UTC-07:00, so the
        // expected text proves that the time is converted.
        const QDateTime now(QDate(2026, 7, 17), QTime(19, 5), QTimeZone::utc());
        const QString section = GoogleToolLogic::promptSection(u"ada@example.com"_s, areas, now,
            QTimeZone("America/Los_Angeles"), canRead, canSend);
        // The capabilities text brings its own leading space, so it joins the sentence before it
        // directly.
        const QString head = u"Google account: the user has connected ada@example.com."_s + capabilities
            + u"\nCurrent local date/time: Friday 2026-07-17 12:05 (America/Los_Angeles, UTC-07:00). Use this timezone and offset when resolving relative dates like \"tomorrow at 3pm\" into tool inputs.\nRules:\n"_s;
        QVERIFY2(section.startsWith(head), qPrintable(section));
        // Everything after the heading must be one rule per line. A trailing newline would add an
        // empty entry and break the count.
        const QStringList rules = section.mid(head.size()).split(u'\n');
        // Compared before the loop, because the loop uses the same index for both lists.
        QCOMPARE(rules.size(), ruleStarts.size());
        for (qsizetype i = 0; i < rules.size(); ++i)
            QVERIFY2(rules.at(i).startsWith(u"- "_s + ruleStarts.at(i)), qPrintable(rules.at(i)));
        QVERIFY(!section.endsWith(u'\n'));
    }

    void joinedLists_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("joined");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList { u"a"_s } << u"a"_s;
        QTest::newRow("two") << QStringList { u"a"_s, u"b"_s } << u"a and b"_s;
        // Three items take a comma before the "and", while two take none.
        QTest::newRow("three") << QStringList { u"a"_s, u"b"_s, u"c"_s } << u"a, b, and c"_s;
    }
    void joinedLists()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, joined);
        QCOMPARE(GoogleToolLogic::joinedList(items), joined);
    }

    // An empty set of areas gives no note at all. Otherwise the wording follows the areas passed:
    // both are named together, and mail alone mentions only Gmail.
    void notes()
    {
        QVERIFY(!GoogleToolLogic::notConnectedNote({}));
        QVERIFY(!GoogleToolLogic::modelNotAllowedNote({}));
        const Areas both { GoogleToolArea::calendar, GoogleToolArea::mail };
        QVERIFY(GoogleToolLogic::notConnectedNote(both)->startsWith(
            u"The user is asking about their Google Calendar and their Gmail mailbox, but no Google account is connected"_s));
        QVERIFY(GoogleToolLogic::notConnectedNote(both)->contains(u"Do NOT ask them to open Google Calendar and Gmail on screen"_s));
        QVERIFY(GoogleToolLogic::modelNotAllowedNote({ GoogleToolArea::mail })->contains(
            u"that Quorvel can only use Gmail with Claude, GPT and Gemini models, and that they can switch"_s));
    }

    // Every file gets the same five digits as content, so the expected types can come only from
    // the file name.
    void attachments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("pdf") << u"report.pdf"_s << u"application/pdf"_s << u"doc.richtext"_s;
        // The upper-case extension must be recognised like a lower-case one.
        QTest::newRow("photo") << u"IMG_1.JPG"_s << u"image/jpeg"_s << u"photo"_s;
        QTest::newRow("sheet") << u"q3.xlsx"_s << u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s
                               << u"tablecells"_s;
        QTest::newRow("archive") << u"site.zip"_s << u"application/zip"_s << u"doc.zipper"_s;
        QTest::newRow("plain text") << u"notes.txt"_s << u"text/plain"_s << u"doc.text"_s;
        // The content is plain text, but an unregistered extension still gives the generic binary
        // type and the plain document symbol.
        QTest::newRow("unknown extension") << u"blob.qqqzz"_s << u"application/octet-stream"_s << u"doc"_s;
    }
    void attachments()
    {
        QFETCH(QString, name);
        QFETCH(QString, mimeType);
        QFETCH(QString, symbol);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12345");
        // Closing flushes the buffered bytes; before that the size on disk could still read as 0
        // instead of 5.
        file.close();
        const EmailAttachment attachment = EmailAttachments::make(QUrl::fromLocalFile(file.fileName()));
        QCOMPARE(attachment.filename, name);
        QCOMPARE(attachment.mimeType, mimeType);
        QCOMPARE(attachment.byteCount, 5);
        QCOMPARE(EmailAttachments::symbolName(attachment), symbol);
    }

    void attachmentRefusals()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
        // Turns the thrown error into its text. If nothing is thrown the result is empty, so an
        // accepted path fails the comparison.
        const auto refusal = [](const QString &path) {
            try {
                (void)EmailAttachments::make(QUrl::fromLocalFile(path));
            } catch (const EmailAttachments::AttachmentError &error) {
                return error.description();
            }
            return QString();
        };
        // The message uses the bare name, not the full path of the temporary directory.
        QCOMPARE(refusal(dir.filePath(u"folder"_s)), u"folder is a folder — compress it first, then attach the zip."_s);
        QCOMPARE(refusal(dir.filePath(u"gone.txt"_s)),
            u"gone.txt couldn't be read. It may have been moved or renamed since it was attached."_s);
        // Built directly, so the text for the size limit can be checked without creating a huge
        // file.
        QCOMPARE(EmailAttachments::AttachmentError(EmailAttachments::AttachmentError::Kind::wouldExceedLimit, u"big.mov"_s)
                     .description(),
            u"big.mov would put this message over Gmail's 26.2 MB limit."_s);
    }

    // Units are decimal and gain precision as they grow: 12,345 bytes round to 12 KB, 26,214,400
    // give 26.2 MB, and 1,250,000,000 give 1.25 GB. Below 1,000 the count stays in bytes.
    void byteCounts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(999) << u"999 bytes"_s;
        QTest::newRow("kilobytes") << qint64(12'345) << u"12 KB"_s;
        QTest::newRow("the limit") << qint64(26'214'400) << u"26.2 MB"_s;
        QTest::newRow("gigabytes") << qint64(1'250'000'000) << u"1.25 GB"_s;
    }
    void byteCounts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(EmailAttachments::byteCountText(bytes), text);
    }

    void draftReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // Must stay identical to the note in draftReplies, since the fallback rows expect its text
        // back.
        const QString note = u"ask sam about the invoice 4021 date\nthanks"_s;
        // The object has to be found between the prose and the code fence, and the blanks around
        // the subject are trimmed.
        QTest::newRow("fenced JSON") << u"Sure:\n```json\n{\"subject\":\" Invoice 4021 \",\"body\":\"Hi Sam,\\n\\nWhen?\"}\n```"_s
                                     << u"Invoice 4021"_s << u"Hi Sam,\n\nWhen?"_s;
        QTest::newRow("no JSON: the note and its first line") << u"I can't."_s << u"ask sam about the invoice 4021 date"_s << note;
        // A subject of the wrong type discards the whole reply, including its usable body "B", and
        // the draft falls back to the note.
        QTest::newRow("subject not a text") << u"{\"subject\":3,\"body\":\"B\"}"_s << u"ask sam about the invoice 4021 date"_s << note;
        // Unlike a wrong type, null counts as an absent subject: only the subject falls back to
        // the note's first line.
        QTest::newRow("null subject keeps the reply's body") << u"{\"subject\":null,\"body\":\"B\"}"_s
                                                             << u"ask sam about the invoice 4021 date"_s << u"B"_s;
    }
    void draftReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const QString note = u"ask sam about the invoice 4021 date\nthanks"_s;
        // The empty third argument means there is no sketched subject, so the note's first line is
        // the fallback.
        const auto draft = EmailDrafter::finish(reply, note, QString());
        QCOMPARE(draft.subject, subject);
        QCOMPARE(draft.body, body);
        // A first line of blanks gives the stock subject, not the next line.
        QCOMPARE(EmailDrafter::fallbackSubject(u" \nnext"_s), u"Quick note"_s);
        // With no subject in the reply, the sketched one wins over the note's first line, and it
        // is trimmed too.
        QCOMPARE(EmailDrafter::finish(u"{}"_s, note, u" Sketch "_s).subject, u"Sketch"_s);
    }

    void draftPrompt()
    {
        // The second argument holds only blanks and must count as no sketched subject, so the
        // prompt may not mention one.
        const QString prompt = EmailDrafter::prompt(u"desc"_s, u"  "_s, { u"jane.doe@example.com"_s }, u"ada@example.com"_s);
        // The doubled backslashes stand for a literal backslash and n: the prompt shows the escape
        // to write in the JSON, not real line breaks.
        QVERIFY(prompt.contains(u"(\\n\\n in the JSON string)"_s));
        QVERIFY(prompt.contains(u"\n\nWhat the email needs to say (the sender's rough description):\ndesc\n\nRecipients: jane.doe@example.com\n"_s));
        QVERIFY(!prompt.contains(u"already sketched"_s));
        // Pins the closing words, so nothing may be appended after them.
        QVERIFY(prompt.endsWith(u"rather than inventing one."_s));
    }
};

// No window is created here, so the application object without a GUI is enough and the test needs
// no display.
QTEST_GUILESS_MAIN(GoogleCatalogTest)
#include "googlecatalogtest.moc"
