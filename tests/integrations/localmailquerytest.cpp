/*
 * Checks how a typed mail search is split into tokens, how relative ages become seconds, and how
 * both combine into a LocalMailStore::Query. The table slots feed one row at a time to the
 * function under test; the last slot checks directly how quotes are taken off a search term. The
 * quotes matter across the steps: tokens keep them, parsing removes them from an operator's value
 * but leaves them on free text, and termText() takes them off there.
 */
#include "platform/mail/LocalMailQuery.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <limits>

using namespace Qt::StringLiterals;
using LocalMailStore::Query;

// Lets the parse table hold a complete expected Query in one column, so a field set by mistake
// fails the row too.
Q_DECLARE_METATYPE(LocalMailStore::Query)
Q_DECLARE_METATYPE(std::optional<qint64>)

class LocalMailQueryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("white space of every kind") << u" a\tb\n c\u00a0d "_s << QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s };
        QTest::newRow("quotes stay in the token")
            << u"from:\"Ada Lovelace\" notes"_s << QStringList { u"from:\"Ada Lovelace\""_s, u"notes"_s };
        QTest::newRow("a quoted phrase is one token") << u"\"board meeting\""_s << QStringList { u"\"board meeting\""_s };
        // With no closing quote, the spaces that follow no longer split, and the opening quote
        // stays on the token.
        QTest::newRow("unclosed quote runs to the end") << u"a \"b c"_s << QStringList { u"a"_s, u"\"b c"_s };
        QTest::newRow("empty") << u"   "_s << QStringList();
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(LocalMailStore::tokenizeQuery(text), expected);
    }

    void ages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("days") << u"7d"_s << std::optional<qint64>(604'800);
        QTest::newRow("weeks") << u"2w"_s << std::optional<qint64>(1'209'600);
        QTest::newRow("months of 30 days") << u"1m"_s << std::optional<qint64>(2'592'000);
        QTest::newRow("years of 365 days") << u"1y"_s << std::optional<qint64>(31'536'000);
        // An explicit plus is accepted: 3 × 86'400 = 259'200 seconds.
        QTest::newRow("plus sign") << u"+3d"_s << std::optional<qint64>(259'200);
        // Units must be lower case, although operator names are matched in any case.
        QTest::newRow("upper-case unit") << u"7D"_s << std::optional<qint64>();
        // An age must be greater than zero; zero and negative counts give no value, just like
        // unreadable text.
        QTest::newRow("zero") << u"0d"_s << std::optional<qint64>();
        QTest::newRow("negative") << u"-2d"_s << std::optional<qint64>();
        QTest::newRow("unit only") << u"d"_s << std::optional<qint64>();
        QTest::newRow("other unit") << u"7h"_s << std::optional<qint64>();
        QTest::newRow("no count") << u"xd"_s << std::optional<qint64>();
        // The count itself fits in 64 bits, but multiplied by 31'536'000 seconds it does not. The
        // result stops at the largest value and does not wrap round to a negative age.
        QTest::newRow("saturates") << u"9000000000000000000y"_s << std::optional<qint64>(std::numeric_limits<qint64>::max());
    }
    void ages()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(LocalMailStore::parseAge(text), expected);
    }

    void parse_data()
    {
        const QDateTime now(QDate(2024, 7, 17), QTime(12, 0), QTimeZone::utc());
        const qint64 t = now.toSecsSinceEpoch();
        QTest::addColumn<QString>("text");
        QTest::addColumn<Query>("expected");
        // Builds an expected Query from the defaults plus the fields a row changes. The limit of 5
        // has to match the one parse() passes to parseQuery().
        const auto query = [](auto change) {
            Query q;
            q.maxResults = 5;
            change(q);
            return q;
        };
        QTest::newRow("quoted sender and a word") << u"from:\"Ada Lovelace\" notes"_s << query([](Query &q) {
            q.from = u"Ada Lovelace"_s;
            q.freeText = { u"notes"_s };
        });
        QTest::newRow("values keep their case, operators any case")
            << u"FROM:Ada To:Grace SUBJECT:Plan IS:UNREAD Has:Attachment"_s << query([](Query &q) {
                   q.from = u"Ada"_s;
                   q.to = u"Grace"_s;
                   q.subject = u"Plan"_s;
                   q.unreadOnly = true;
                   q.hasAttachment = true;
               });
        // The second from: replaces "ada". Without a value it still sets the field and does not
        // become free text, unlike the empty newer_than: two rows below.
        QTest::newRow("later operator replaces, empty is a filter")
            << u"from:ada from:"_s << query([](Query &q) { q.from = QString(u""_s); });
        // Ages count back from now, so 7d and 1d bound a window from t - 604'800 to t - 86'400.
        QTest::newRow("ages from now") << u"newer_than:7d older_than:1d"_s << query([t](Query &q) {
            q.newerThan = t - 604'800;
            q.olderThan = t - 86'400;
        });
        // An operator whose age can't be read is searched for as the whole token, prefix included,
        // and the order typed is kept.
        QTest::newRow("bad ages are free text")
            << u"newer_than:7D older_than:0d newer_than:"_s << query([](Query &q) {
                   q.freeText = { u"newer_than:7D"_s, u"older_than:0d"_s, u"newer_than:"_s };
               });
        // These are recognised and dropped: they set no filter and must not end up among the free
        // text either.
        QTest::newRow("ignored operators") << u"is:read in:inbox label:work"_s << query([](Query &) {});
        QTest::newRow("quoted phrase keeps its quotes")
            << u"\"board meeting\" budget"_s << query([](Query &q) { q.freeText = { u"\"board meeting\""_s, u"budget"_s }; });
        // The age saturates first. As t is positive, t minus the largest value still fits in 64
        // bits.
        QTest::newRow("an age beyond 64-bit seconds is clamped")
            << u"newer_than:9000000000000000000y"_s
            << query([t](Query &q) { q.newerThan = t - std::numeric_limits<qint64>::max(); });
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Query, expected);
        // Must be the same instant as in parse_data(), since the expected bounds were worked out
        // from that one.
        const QDateTime now(QDate(2024, 7, 17), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(LocalMailStore::parseQuery(text, 5, now), expected);
    }

    // A quote is removed at either end even without its partner, but one inside the term is kept.
    void termTextDropsEndQuotes()
    {
        QCOMPARE(LocalMailStore::termText(u"\"board meeting\""_s), u"board meeting"_s);
        QCOMPARE(LocalMailStore::termText(u"\"open"_s), u"open"_s);
        QCOMPARE(LocalMailStore::termText(u"a\"b"_s), u"a\"b"_s);
    }
};

QTEST_GUILESS_MAIN(LocalMailQueryTest)
#include "localmailquerytest.moc"
