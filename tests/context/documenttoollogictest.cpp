// The document tools' input readers, document resolution and result texts.
#include "context/documents/DocumentToolLogic.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

#include <limits>

using namespace Qt::StringLiterals;
using DocumentSearchLogic::DocumentInfo;
using DocumentToolLogic::ResolveError;

namespace {

// Both file names begin with "rep", which makes that prefix ambiguous when the two are attached
// together. The ids differ only in their first digit.
const DocumentInfo report { u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s, u"report.pdf"_s, 11 };
const DocumentInfo reply { u"1F8FAD5B-D9CB-469F-A165-70867728950E"_s, u"reply.txt"_s, 2 };

// Text that isn't a JSON object gives an empty object, so a typing error in a test would look like
// absent arguments.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Lets the list be a column type in resolve_data(). It has to stand at global scope and before
// that use.
Q_DECLARE_METATYPE(QList<DocumentInfo>)

class DocumentToolLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The present column tells a refused value from a real zero; where it is false, the expected
    // number is only a filler and is not compared.
    void intArgument_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("present");
        QTest::newRow("integer") << u"{\"v\": 3}"_s << qint64(3) << true;
        QTest::newRow("float truncates") << u"{\"v\": 2.9}"_s << qint64(2) << true;
        // Rounding down would give -3; cutting off the fraction gives -2.
        QTest::newRow("negative float toward zero") << u"{\"v\": -2.9}"_s << qint64(-2) << true;
        QTest::newRow("spaced string") << u"{\"v\": \" 3\"}"_s << qint64(3) << true;
        QTest::newRow("signed string") << u"{\"v\": \"\\t+12 \"}"_s << qint64(12) << true;
        QTest::newRow("letters") << u"{\"v\": \"three\"}"_s << qint64(0) << false;
        // A fraction is accepted as a JSON number but not inside a string, where only a whole
        // number counts.
        QTest::newRow("decimal string") << u"{\"v\": \"2.5\"}"_s << qint64(0) << false;
        // Converting a double beyond the range of qint64 is undefined in C++, so the value has to
        // be refused before any cast.
        QTest::newRow("too large") << u"{\"v\": 1e300}"_s << qint64(0) << false;
        QTest::newRow("bool") << u"{\"v\": true}"_s << qint64(0) << false;
        QTest::newRow("missing") << u"{}"_s << qint64(0) << false;
    }
    void intArgument()
    {
        QFETCH(QString, json);
        QFETCH(qint64, expected);
        QFETCH(bool, present);
        // For the row without the key, the lookup yields an undefined JSON value, which must count
        // as no number.
        const auto value = DocumentToolLogic::intArgument(QJsonDocument::fromJson(json.toUtf8()).object()[u"v"_s]);
        QCOMPARE(value.has_value(), present);
        if (present)
            QCOMPARE(*value, expected);
    }

    // Both ends of the range are inclusive. A first page of 0 marks a row whose arguments are
    // refused, as valid pages start at 1.
    void readArguments_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::newRow("to below from") << u"{\"from_page\": 5, \"to_page\": 2}"_s << qint64(5) << qint64(5);
        // Ten pages from page 5 end at 5 + 9 = 14, so the requested 40 is lowered.
        QTest::newRow("ten pages at most") << u"{\"from_page\": 5, \"to_page\": 40}"_s << qint64(5) << qint64(14);
        QTest::newRow("defaults to from") << u"{\"from_page\": \" 3\"}"_s << qint64(3) << qint64(3);
        // Here first + 9 would go past the largest qint64, so the ten-page limit must not be
        // worked out with that plain sum.
        QTest::newRow("no overflow near the top")
            << u"{\"from_page\": \"9223372036854775806\", \"to_page\": \"9223372036854775807\"}"_s
            << qint64(9223372036854775806) << std::numeric_limits<qint64>::max();
        QTest::newRow("zero refused") << u"{\"from_page\": 0}"_s << qint64(0) << qint64(0);
        QTest::newRow("letters refused") << u"{\"from_page\": \"abc\"}"_s << qint64(0) << qint64(0);
    }
    void readArguments()
    {
        QFETCH(QString, json);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        const auto arguments = DocumentToolLogic::readArguments(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(arguments.has_value(), first > 0);
        if (arguments) {
            QCOMPARE(arguments->firstPage, first);
            QCOMPARE(arguments->lastPage, last);
        }
    }

    // Blank queries and queries that aren't strings are refused. An empty document name is treated
    // as if none had been given.
    void searchArgumentsTrimAndCutTheQuery()
    {
        QVERIFY(!DocumentToolLogic::searchArguments(object(R"({"query": "  \n "})")));
        QVERIFY(!DocumentToolLogic::searchArguments(object(R"({"query": 4})")));
        const QString longQuery = QString(500, u'q');
        const auto arguments = DocumentToolLogic::searchArguments(
            QJsonObject { { u"query"_s, QString(u"  "_s + longQuery) }, { u"document"_s, u""_s } });
        QVERIFY(arguments);
        // White space goes before the cut to 300 characters. In the other order the two leading
        // spaces would use up part of the limit and leave 298.
        QCOMPARE(arguments->query, QString(300, u'q'));
        QVERIFY(!arguments->document);
    }

    // Each row fills either found or refusal. A null name means that the argument was not given,
    // which is enough when a single document is attached.
    void resolve_data()
    {
        QTest::addColumn<QList<DocumentInfo>>("documents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("refusal");
        const QList<DocumentInfo> one { report };
        const QList<DocumentInfo> both { report, reply };
        QTest::newRow("only one, no name") << one << QString() << u"report.pdf"_s << QString();
        QTest::newRow("two, no name") << both << QString() << QString()
                                      << u"Several documents are attached — pass `document` as one of: report.pdf, "
                                         "reply.txt."_s;
        // Outer spaces, letter case and the file extension don't matter: " Report " finds
        // report.pdf.
        QTest::newRow("without extension") << one << u" Report "_s << u"report.pdf"_s << QString();
        QTest::newRow("by id") << both << reply.id.toLower() << u"reply.txt"_s << QString();
        QTest::newRow("unique prefix") << one << u"rep"_s << u"report.pdf"_s << QString();
        // A prefix counts only when it fits one document. Here it fits both, so it is refused, and
        // the message repeats the name in lower case.
        QTest::newRow("shared prefix") << both << u"REP"_s << QString()
                                       << u"No attached document matches 'rep'. Attached: report.pdf, reply.txt."_s;
        QTest::newRow("none") << QList<DocumentInfo> {} << u"x"_s << QString()
                              << u"No long documents are attached to this conversation."_s;
    }
    void resolve()
    {
        QFETCH(QList<DocumentInfo>, documents);
        QFETCH(QString, name);
        QFETCH(QString, found);
        QFETCH(QString, refusal);
        // The test is for null and not for empty, since only QString() stands for an absent
        // argument.
        const auto resolved = DocumentToolLogic::resolve(name.isNull() ? std::nullopt : std::optional(name), documents);
        if (found.isEmpty())
            QCOMPARE(std::get<ResolveError>(resolved).text(), refusal);
        else
            QCOMPARE(std::get<DocumentInfo>(resolved).filename, found);
    }

    void pagesText_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("isError");
        QStringList eleven;
        for (int i = 1; i <= 11; ++i)
            eleven.append(u"  text "_s + QString::number(i) + u"\n"_s);
        // Index 10 is page 11. It holds only white space, so the answer must show the note about
        // an empty page there.
        eleven[10] = u" \n"_s;
        QTest::newRow("beyond the end") << eleven << qint64(12) << qint64(12)
                                        << u"report.pdf has 11 pages; page 12 doesn't exist."_s << QString() << true;
        QTest::newRow("last cut to the page count")
            << eleven << qint64(10) << qint64(15) << u"report.pdf, pages 10–11 of 11:\n\n[Page 10]\ntext 10\n\n"_s
            << u"[Page 11]\n(no text on this page — it may be an image)"_s << false;
        const QStringList big(10, QString(4000, u'w'));
        // With its heading a page takes a little over 4,000 characters. Five come to about 20,050
        // and a sixth would pass 24,000, so the text stops there. The title line names pages 1–5,
        // the range given and not the one asked for.
        QTest::newRow("read limit stops early")
            << big << qint64(1) << qint64(10) << u"report.pdf, pages 1–5 of 10:"_s
            << u"\n\n(Stopped before page 6 to stay within the read limit — call again from page 6.)"_s << false;
        // A first page that is too long is cut, not left out. The heading "[Page 1]" and its line
        // break take 9 of the 24,000 characters, which leaves 23,991 for the page.
        QTest::newRow("one huge page is cut") << QStringList { QString(30000, u'z') } << qint64(1) << qint64(1)
                                              << u"report.pdf, pages 1–1 of 1:\n\n[Page 1]\nzzz"_s
                                              << QString(24000 - 9, u'z') << false;
    }
    void pagesText()
    {
        QFETCH(QStringList, pages);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, isError);
        const auto answer = DocumentToolLogic::pagesText(pages, first, last, report);
        QCOMPARE(answer.isError, isError);
        QVERIFY2(answer.text.startsWith(start), qPrintable(answer.text.left(120)));
        QVERIFY2(answer.text.endsWith(end), qPrintable(answer.text.right(120)));
        // The 200 characters above the limit leave room for the title line and the closing note,
        // which come on top of the page text.
        if (!isError)
            QVERIFY(answer.text.size() < 24200);
    }

    void searchResultTextCutsLongPassages()
    {
        QCOMPARE(DocumentToolLogic::searchResultText({}, u"ferry"_s, report),
            u"No passages in report.pdf match 'ferry'. Try other words, or read_document_pages to browse."_s);
        QList<DocumentSearchLogic::Candidate> found;
        // Eight passages go in, but six are listed and counted. The second number of each is the
        // page shown, so i = 0 appears as page 2 and the last one listed, i = 5, as page 7.
        for (int i = 0; i < 8; ++i)
            found.append({ report.id, { i, i + 2, i == 0 ? QString(1000, u'a') : u"short"_s }, 1, {} });
        const QString text = DocumentToolLogic::searchResultText(found, u"ferry"_s, report);
        // The first passage has 1,000 characters and is cut to 900 with an ellipsis; the short
        // ones stay as they are.
        QVERIFY(text.startsWith(u"report.pdf (11 pages) — 6 passages for 'ferry':\n\n[p. 2] "_s + QString(900, u'a')
            + u"…\n\n[p. 3] short"_s));
        QVERIFY(text.endsWith(u"[p. 7] short"_s));
        // A single result takes the singular word.
        QVERIFY(DocumentToolLogic::searchResultText(found.first(1), u"x"_s, report).contains(u"— 1 passage for"_s));
    }
};


QTEST_GUILESS_MAIN(DocumentToolLogicTest)
#include "documenttoollogictest.moc"
