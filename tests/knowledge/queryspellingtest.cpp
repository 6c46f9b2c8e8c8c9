#include "knowledge/spelling/QuerySpelling.h"
#include "knowledge/spelling/SpellCheck.h"
#include "knowledge/spelling/TolerantSearch.h"

#include "base/async/ManualClock.h"

#include <QtCore/QScopeGuard>
#include <QtTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace QuerySpelling;

namespace {

std::u32string points(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.cbegin(), ucs4.cend());
}

QStringList wordTexts(const QString &text)
{
    QStringList out;
    for (const WordRange &range : words(text))
        out.append(text.sliced(range.start, range.length));
    return out;
}

} // namespace

class QuerySpellingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { TolerantSearch::resetForTests(); }

    void wordsAndTerms()
    {
        QCOMPARE(wordTexts(u"e-mail file_name beta.2 model- --x ..y"_s),
            (QStringList { u"e-mail"_s, u"file_name"_s, u"beta.2"_s, u"model"_s, u"x"_s, u"y"_s }));
        QCOMPARE(queryTerms(u"Don't use and/or, OK?"_s), (QStringList { u"don't"_s, u"use"_s, u"and/or"_s, u"ok"_s }));
        QCOMPARE(corrections(u"Velmra ENG v2beta projet: launchh Known"_s, { u"known"_s }),
            (QSet<QString> { u"velmra"_s, u"launchh"_s }));
        QCOMPARE(letterSignature(u"ab0é"_s), quint64(0b11) | (quint64(1) << 26) | (quint64(1) << 63));
    }

    void editCosts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("known");
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("cost");
        QTest::newRow("doubled letter") << u"helllo"_s << u"hello"_s << 1.0 << 0.7;
        QTest::newRow("swap") << u"hlelo"_s << u"hello"_s << 1.0 << 0.8;
        QTest::newRow("missing letter") << u"helo"_s << u"hello"_s << 1.0 << 0.8;
        QTest::newRow("substitution") << u"hallo"_s << u"hello"_s << 1.0 << 1.0;
        QTest::newRow("over budget") << u"hxllx"_s << u"hello"_s << 1.0 << -1.0;
        QTest::newRow("empty") << QString() << u"hello"_s << 1.0 << -1.0;
    }
    void editCosts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, known);
        QFETCH(double, budget);
        QFETCH(double, cost);
        const std::optional<double> got = editCost(points(typed), points(known), budget);
        if (cost < 0) {
            QVERIFY(!got);
        } else {
            QVERIFY(got);
            QCOMPARE(*got, cost);
        }
    }

    void bestMatches_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short word") << u"eng"_s << QStringList { u"eng"_s, u"engg"_s } << QString();
        QTest::newRow("4 letters, 2 longer") << u"abcd"_s << QStringList { u"abcdef"_s } << QString();
        QTest::newRow("6 letters, 2 longer") << u"abcdef"_s << QStringList { u"abcdefgh"_s } << u"abcdefgh"_s;
        QTest::newRow("other first letter allows one edit") << u"velmraxx"_s << QStringList { u"zelmraxx"_s }
                                                            << u"zelmraxx"_s;
        QTest::newRow("other first letter, two edits") << u"velmraxx"_s << QStringList { u"zelmrayy"_s } << QString();
        QTest::newRow("ties go to text order") << u"bolt"_s << QStringList { u"boltx"_s, u"bolta"_s } << u"bolta"_s;
        QTest::newRow("cheapest wins") << u"hello"_s << QStringList { u"hallo"_s, u"helloo"_s } << u"helloo"_s;
    }
    void bestMatches()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, known);
        QFETCH(QString, expected);
        QCOMPARE(bestMatch(word, QSet<QString>(known.cbegin(), known.cend())).value_or(QString()), expected);
    }

    void respellsInQueryOrderKeepingCase()
    {
        const QSet<QString> known { u"velmora"_s, u"tarkenfold"_s };
        const auto correction = correct(u"Velmra tarkenfld"_s, known, {});
        QVERIFY(correction);
        QCOMPARE(correction->corrected, u"Velmora tarkenfold"_s);
        QCOMPARE(correction->replacements,
            (QList<Replacement> { { u"Velmra"_s, u"velmora"_s }, { u"tarkenfld"_s, u"tarkenfold"_s } }));
        QCOMPARE(correct(u"VELMRA report"_s, known, {})->corrected, u"VELMORA report"_s);
        QVERIFY(!correct(u"velmra"_s, known, { u"velmra"_s }));
        QVERIFY(!correct(u"velmra"_s, {}, {}));
        QVERIFY(!correct(u"velmra: x"_s, known, {}));
    }

    void recallQueries_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("points at the screen")
            << u"can you summarize this"_s << false << u"Quarterly planning notes for the platform team"_s
            << u"summarize quarterly planning notes platform team"_s;
        QTest::newRow("plain request as typed") << u"Where is the budget?"_s << false << u"Some page"_s
                                                << u"Where is the budget?"_s;
        QTest::newRow("writing request") << u"write a reply about the budget review"_s << true << QString()
                                         << u"budget review"_s;
        QTest::newRow("reply to this with a title") << u"reply to this"_s << true << u"Offsite logistics thread"_s
                                                    << u"offsite logistics thread"_s;
        QTest::newRow("reply to this without a title") << u"reply to this"_s << true << QString() << u"reply to this"_s;
    }
    void recallQueries()
    {
        QFETCH(QString, message);
        QFETCH(bool, writing);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(recallQuery(message, writing, title.isEmpty() ? std::nullopt : std::optional<QString>(title)), expected);
    }

    void systemDictionary()
    {
        QVERIFY2(!spellCheckDictionary().isEmpty(), "hunspell-en-us is installed with the dependencies");
        QVERIFY(spellCheckWord(u"notes"_s));
        QVERIFY(spellCheckWord(u"onboarding"_s) || !spellCheckWord(u"onbaording"_s));
        QVERIFY(!spellCheckWord(u"onbaording"_s));
        QVERIFY(!spellCheckWord(u"two words"_s));
        QVERIFY(!spellCheckWord(QString()));
    }

    void tolerantSearchRespellsTowardsGatheredNames()
    {
        ManualClock clock;
        TolerantSearch::setClock(&clock);
        const auto reset = qScopeGuard([] { TolerantSearch::setClock(nullptr); });
        int slackGatherings = 0;
        QStringList slackNames { u"Onboarding-Notes"_s, u"velmora.team"_s, u"x1"_s };
        TolerantSearch::setNameSource(TolerantSearch::Source::slack, [&]() -> QCoro::Task<QStringList> {
            ++slackGatherings;
            co_return slackNames;
        });
        auto correction = QCoro::waitFor(TolerantSearch::search(u"onbaording notes"_s, TolerantSearch::Source::slack));
        QVERIFY(correction);
        QCOMPARE(correction->corrected, u"onboarding notes"_s);
        QCOMPARE(*TolerantSearch::cachedWords(TolerantSearch::Source::slack),
            (QSet<QString> { u"onboarding-notes"_s, u"onboarding"_s, u"notes"_s, u"velmora.team"_s, u"velmora"_s,
                u"team"_s }));
        QCOMPARE(TolerantSearch::respellingNotice(*correction, true),
            u"Nothing matched “onbaording notes”, so these are the results for “onboarding notes” (“onbaording” → "
            "“onboarding” looks like a misspelling). If you rely on them, tell the user which spelling you "
            "searched.\n\n"_s);

        // Fresh for 900 seconds; then a gathering that finds nothing keeps the stale words.
        QCoro::waitFor(TolerantSearch::search(u"velmra"_s, TolerantSearch::Source::slack));
        QCOMPARE(slackGatherings, 1);
        clock.advance(std::chrono::seconds(900));
        slackNames.clear();
        // Linear gathers nothing, yet Slack's words respell its query.
        auto linear = QCoro::waitFor(TolerantSearch::search(u"velmra"_s, TolerantSearch::Source::linear));
        QCOMPARE(linear->corrected, u"velmora"_s);
        QCoro::waitFor(TolerantSearch::search(u"velmra"_s, TolerantSearch::Source::slack));
        QCOMPARE(slackGatherings, 2);
        QVERIFY(TolerantSearch::cachedWords(TolerantSearch::Source::slack));
        QCoro::waitFor(TolerantSearch::search(u"velmra"_s, TolerantSearch::Source::slack));
        QCOMPARE(slackGatherings, 3);

        // Nothing unfamiliar, or only dictionary words: no correction.
        QVERIFY(!QCoro::waitFor(TolerantSearch::search(u"ENG v2 team"_s, TolerantSearch::Source::slack)));
        QVERIFY(!QCoro::waitFor(TolerantSearch::search(u"garden"_s, TolerantSearch::Source::slack)));
    }

    void noticeWhenTheRespelledSearchFindsNothing()
    {
        const Correction correction { u"velmra tarkenfld"_s, u"velmora tarkenfold"_s,
            { { u"velmra"_s, u"velmora"_s }, { u"tarkenfld"_s, u"tarkenfold"_s } } };
        QCOMPARE(TolerantSearch::respellingNotice(correction, false),
            u"Nothing matched “velmra tarkenfld”, and nothing matched the respelled “velmora tarkenfold” (“velmra” → "
            "“velmora”, “tarkenfld” → “tarkenfold”) either.\n\n"_s);
    }
};

QTEST_GUILESS_MAIN(QuerySpellingTest)
#include "queryspellingtest.moc"
