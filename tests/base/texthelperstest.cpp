#include "base/text/TextHelpers.h"
#include "base/text/Graphemes.h"
#include "base/text/WhiteOpacity.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TextHelpersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesInternetDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("unixMs"); // -1: nothing

        const qint64 base = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("zulu") << u"2025-03-04T05:06:07Z"_s << base;
        QTest::newRow("fraction") << u"2025-03-04T05:06:07.250Z"_s << base + 250;
        QTest::newRow("fraction of one digit") << u"2025-03-04T05:06:07.5Z"_s << base + 500;
        QTest::newRow("microseconds kept to ms") << u"2025-03-04T05:06:07.123456Z"_s << base + 123;
        QTest::newRow("positive offset") << u"2025-03-04T05:06:07+02:00"_s << base - 2 * 3600 * 1000;
        QTest::newRow("half-hour offset") << u"2025-03-04T05:06:07+05:30"_s << base - 5 * 3600 * 1000 - 30 * 60 * 1000;
        QTest::newRow("negative offset with fraction") << u"2025-03-04T05:06:07.123-07:00"_s
                                                       << base + 7 * 3600 * 1000 + 123;
        QTest::newRow("leap day") << u"2024-02-29T00:00:00Z"_s
                                  << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

        QTest::newRow("date only") << u"2025-03-04"_s << qint64(-1);
        QTest::newRow("no zone") << u"2025-03-04T05:06:07"_s << qint64(-1);
        QTest::newRow("leading space") << u" 2025-03-04T05:06:07Z"_s << qint64(-1);
        QTest::newRow("trailing newline") << u"2025-03-04T05:06:07Z\n"_s << qint64(-1);
        QTest::newRow("space for T") << u"2025-03-04 05:06:07Z"_s << qint64(-1);
        QTest::newRow("offset without colon") << u"2025-03-04T05:06:07+0200"_s << qint64(-1);
        QTest::newRow("dot without digits") << u"2025-03-04T05:06:07.Z"_s << qint64(-1);
        QTest::newRow("february 30") << u"2025-02-30T05:06:07Z"_s << qint64(-1);
        QTest::newRow("hour 24") << u"2025-03-04T24:00:00Z"_s << qint64(-1);
        QTest::newRow("month 13") << u"2025-13-04T05:06:07Z"_s << qint64(-1);
        QTest::newRow("year 0") << u"0000-01-01T00:00:00Z"_s << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("arabic-indic digits") << u"\u0662\u0660\u0662\u0665-03-04T05:06:07Z"_s << qint64(-1);
        QTest::newRow("huge fraction") << QString(u"2025-03-04T05:06:07."_s + QString(100000, u'9') + u"Z"_s)
                                       << base + 999;
    }
    void parsesInternetDates()
    {
        QFETCH(QString, text);
        QFETCH(qint64, unixMs);
        const auto date = parseISO8601Date(text);
        if (unixMs < 0) {
            QVERIFY(!date);
            return;
        }
        QVERIFY(date);
        QCOMPARE(date->toMSecsSinceEpoch(), unixMs);
        QCOMPARE(date->timeSpec(), Qt::UTC);
    }

    void trimsToNothingOrText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // null: nothing

        QTest::newRow("empty") << u""_s << QString();
        QTest::newRow("three spaces") << u"   "_s << QString();
        QTest::newRow("line feed and tab") << u"\n\t"_s << QString();
        QTest::newRow("unicode spaces") << u"\u00A0\u2003\u2028\u2029\u3000\u0085\r\v\f"_s << QString();
        QTest::newRow("inner space kept") << u"  a b  "_s << u"a b"_s;
        QTest::newRow("inner newline kept") << u"\na\n\nb\n"_s << u"a\n\nb"_s;
        QTest::newRow("zero-width space is not white space") << u"\u200B"_s << u"\u200B"_s;
    }
    void trimsToNothingOrText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto result = nonEmptyTrimmed(text);
        if (expected.isNull()) {
            QVERIFY(!result);
        } else {
            QVERIFY(result);
            QCOMPARE(*result, expected);
        }
    }

    void stemsOneEnding_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("stem");

        QTest::newRow("running") << u"running"_s << u"runn"_s;
        QTest::newRow("thing (5)") << u"thing"_s << u"thing"_s;
        QTest::newRow("sing") << u"sing"_s << u"sing"_s;
        QTest::newRow("ring") << u"ring"_s << u"ring"_s;
        QTest::newRow("bring") << u"bring"_s << u"bring"_s;
        QTest::newRow("during") << u"during"_s << u"dur"_s;
        QTest::newRow("stories") << u"stories"_s << u"story"_s;
        QTest::newRow("flies") << u"flies"_s << u"fly"_s;
        QTest::newRow("ties (4) takes the s rule") << u"ties"_s << u"tie"_s;
        QTest::newRow("called") << u"called"_s << u"call"_s;
        QTest::newRow("needed") << u"needed"_s << u"need"_s;
        QTest::newRow("used (4)") << u"used"_s << u"used"_s;
        QTest::newRow("bed") << u"bed"_s << u"bed"_s;
        QTest::newRow("feed") << u"feed"_s << u"feed"_s;
        QTest::newRow("tasks") << u"tasks"_s << u"task"_s;
        QTest::newRow("class") << u"class"_s << u"class"_s;
        QTest::newRow("status") << u"status"_s << u"status"_s;
        QTest::newRow("analysis") << u"analysis"_s << u"analysis"_s;
        QTest::newRow("bus") << u"bus"_s << u"bus"_s;
        QTest::newRow("is") << u"is"_s << u"is"_s;
        QTest::newRow("as") << u"as"_s << u"as"_s;
        QTest::newRow("gas") << u"gas"_s << u"gas"_s;
        QTest::newRow("bias") << u"bias"_s << u"bia"_s;
        QTest::newRow("only one rule") << u"seeings"_s << u"seeing"_s;
        QTest::newRow("upper case passes") << u"RUNNING"_s << u"RUNNING"_s;
        QTest::newRow("empty") << u""_s << u""_s;
        // Lengths count user-perceived characters: "e" with a combining accent is one.
        QTest::newRow("combining marks count once") << u"e\u0301e\u0301ing"_s << u"e\u0301e\u0301ing"_s;
        QTest::newRow("composed letters") << u"caf\u00E9ing"_s << u"caf\u00E9"_s;
        QTest::newRow("ending joined to the character before") << u"abc\u0600ing"_s << u"abc\u0600ing"_s;
    }
    void stemsOneEnding()
    {
        QFETCH(QString, term);
        QFETCH(QString, stem);
        QCOMPARE(stemTerm(term), stem);
    }

    void cutsByUserPerceivedCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");

        const QString thumbs = u"\U0001F44D\U0001F3FD"_s; // a thumb with a skin tone: four units, one character
        const QString family = u"\U0001F469\u200D\U0001F467"_s; // joined by a zero-width joiner
        QTest::newRow("ascii") << u"abcdef"_s << 3 << u"abc"_s;
        QTest::newRow("shorter than the limit") << u"ab"_s << 5 << u"ab"_s;
        QTest::newRow("emoji count as one each") << QString(thumbs).repeated(4) << 3 << QString(thumbs).repeated(3);
        QTest::newRow("a joined emoji stays whole") << u"a"_s + family + u"b"_s << 2 << u"a"_s + family;
        QTest::newRow("combining mark stays on its letter") << u"e\u0301e\u0301e\u0301"_s << 2 << u"e\u0301e\u0301"_s;
        QTest::newRow("CRLF is one") << u"a\r\nb"_s << 2 << u"a\r\n"_s;
        QTest::newRow("zero") << u"abc"_s << 0 << QString();
    }
    void cutsByUserPerceivedCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        QCOMPARE(Graphemes::prefix(text, limit), kept);
    }

    void whiteOpacityIsWhiteAtAlpha_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("alpha");
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("one") << 1.0 << 1.0;
        QTest::newRow("above one clamps") << 3.0 << 1.0;
        QTest::newRow("negative clamps") << -1.0 << 0.0;
        QTest::newRow("nan is transparent") << qQNaN() << 0.0;
    }
    void whiteOpacityIsWhiteAtAlpha()
    {
        QFETCH(double, opacity);
        QFETCH(double, alpha);
        const QColor color = whiteOpacity(opacity);
        QCOMPARE(color.rgb() & 0xFFFFFF, 0xFFFFFFu);
        QVERIFY(qAbs(color.alphaF() - alpha) < 0.01);
    }
};

QTEST_GUILESS_MAIN(TextHelpersTest)
#include "texthelperstest.moc"
