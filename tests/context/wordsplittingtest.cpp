#include "context/screen/WordSplitting.h"

#include <QtTest/QTest>

#include <limits>

class WordSplittingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("punctuation only") << u"  ?! -- ..."_qs << QStringList();
        QTest::newRow("contraction") << u"don't"_qs << QStringList { u"don"_qs, u"t"_qs };
        QTest::newRow("hyphenated") << u"well-known"_qs << QStringList { u"well"_qs, u"known"_qs };
        QTest::newRow("version") << u"v2.0"_qs << QStringList { u"v2"_qs, u"0"_qs };
        QTest::newRow("plus signs") << u"C++ code"_qs << QStringList { u"C"_qs, u"code"_qs };
        QTest::newRow("precomposed accents") << u"café naïve"_qs << QStringList { u"café"_qs, u"naïve"_qs };
        QTest::newRow("combining accents")
            << u"cafe\u0301 nai\u0308ve"_qs << QStringList { u"cafe\u0301"_qs, u"nai\u0308ve"_qs };
        QTest::newRow("ideographs") << u"日本語のテキスト"_qs << QStringList { u"日本語のテキスト"_qs };
        QTest::newRow("emoji separates") << u"good😀day"_qs << QStringList { u"good"_qs, u"day"_qs };
        QTest::newRow("letters and digits") << u"abc123 x"_qs << QStringList { u"abc123"_qs, u"x"_qs };
        QTest::newRow("numerals") << u"½ Ⅻ"_qs << QStringList { u"½"_qs, u"Ⅻ"_qs };
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(splitIntoWords(text), words);
    }

    void limitsAndEmptyPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("maxSplits");
        QTest::addColumn<bool>("omittingEmpty");
        QTest::addColumn<QStringList>("pieces");
        const qsizetype all = std::numeric_limits<qsizetype>::max();
        QTest::newRow("kept empties") << u",a,,b,"_qs << all << false
                                      << QStringList { QString(), u"a"_qs, QString(), u"b"_qs, QString() };
        QTest::newRow("empty text kept") << QString() << all << false << QStringList { QString() };
        QTest::newRow("limit keeps rest")
            << u"a b c d"_qs << qsizetype(2) << true << QStringList { u"a"_qs, u"b"_qs, u"c d"_qs };
        QTest::newRow("limit zero") << u"a b"_qs << qsizetype(0) << true << QStringList { u"a b"_qs };
        QTest::newRow("limit zero empty") << QString() << qsizetype(0) << true << QStringList();
        QTest::newRow("dropped empties do not count")
            << u"a  b c"_qs << qsizetype(1) << true << QStringList { u"a"_qs, u" b c"_qs };
    }
    void limitsAndEmptyPieces()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, maxSplits);
        QFETCH(bool, omittingEmpty);
        QFETCH(QStringList, pieces);
        QCOMPARE(splitIntoWords(text, maxSplits, omittingEmpty), pieces);
    }
};

QTEST_GUILESS_MAIN(WordSplittingTest)
#include "wordsplittingtest.moc"
