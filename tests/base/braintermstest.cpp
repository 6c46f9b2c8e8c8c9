#include "base/text/BrainTerms.h"
#include "base/text/ContentTokens.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}
} // namespace

class BrainTermsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsContentTerms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms"); // sorted

        QTest::newRow("endings meet") << u"deploying deployed deploys"_s << QStringList{u"deploy"_s};
        QTest::newRow("ies") << u"studies cities ties"_s << QStringList{u"city"_s, u"study"_s, u"tie"_s};
        QTest::newRow("protected endings") << u"status analysis class bus"_s
                                           << QStringList{u"analysis"_s, u"bus"_s, u"class"_s, u"status"_s};
        QTest::newRow("sing and singing") << u"sing singing used"_s << QStringList{u"sing"_s, u"used"_s};
        QTest::newRow("plus and hash stay") << u"Top+ and #launch plan"_s
                                            << QStringList{u"#launch"_s, u"plan"_s, u"top+"_s};
        QTest::newRow("blind to meaning") << u"rated"_s << QStringList{u"rat"_s};
        QTest::newRow("apostrophe splits") << u"I'm at the caf\u00E9"_s << QStringList{u"at"_s, u"caf\u00E9"_s};
        QTest::newRow("decomposed input is composed") << u"cafe\u0301"_s << QStringList{u"caf\u00E9"_s};
        QTest::newRow("punctuation and emoji separate")
            << u"ship\U0001F680it, q3: 2024!"_s << QStringList{u"2024"_s, u"q3"_s, u"ship"_s};
        QTest::newRow("only stop words and letters") << u"the a, I; x - y ... and"_s << QStringList{};
        QTest::newRow("empty") << u""_s << QStringList{};
        QTest::newRow("stem may equal a stop word") << u"hows"_s << QStringList{u"how"_s};
        QTest::newRow("upper case folded") << u"GRAPHQL Deployments"_s << QStringList{u"deployment"_s, u"graphql"_s};
        QTest::newRow("other scripts are letters") << u"\u6771\u4EAC \u041C\u043E\u0441\u043A\u0432\u0430"_s
                                                   << QStringList{u"\u043C\u043E\u0441\u043A\u0432\u0430"_s, u"\u6771\u4EAC"_s};
        QTest::newRow("generic fact sentence")
            << u"the user has had is was a an the role of associated with works at as for and their they"_s
            << QStringList{u"as"_s, u"associat"_s, u"at"_s, u"role"_s, u"their"_s, u"user"_s, u"work"_s};
        QTest::newRow("lone surrogate separates") << QString(u"alpha"_s + QChar(0xD800) + u"beta"_s)
                                                  << QStringList{u"alpha"_s, u"beta"_s};
    }
    void findsContentTerms()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QCOMPARE(sorted(BrainLogic::terms(text)), terms);
    }

    void tokensKeepOneCharacterPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("g++ and f#") << u"I use G++ and F# daily!"_s << QStringList{u"daily"_s, u"f#"_s, u"g++"_s};
        QTest::newRow("user is no stop word") << u"The user uses Figma"_s << QStringList{u"figma"_s, u"user"_s};
        QTest::newRow("e-mail splits") << u"e-mail x"_s << QStringList{u"e"_s, u"mail"_s, u"x"_s};
        QTest::newRow("stop words only") << u"the and with"_s << QStringList{};
    }
    void tokensKeepOneCharacterPieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QCOMPARE(sorted(ContentTokens::tokens(text)), tokens);
    }

    void stopWordSets()
    {
        QCOMPARE(ContentTokens::stopWords().size(), 30);
        QCOMPARE(ContentTokens::shortStopWords().size(), 12);
        QVERIFY(!ContentTokens::stopWords().intersects(ContentTokens::shortStopWords()));
    }

    void lightStemIsTheSharedRule()
    {
        QCOMPARE(BrainLogic::lightStem(u"stories"_s), u"story"_s);
        QCOMPARE(BrainLogic::lightStem(u"ties"_s), u"tie"_s);
    }

    void invalidUtf8AndHugeTextDoNotBreak()
    {
        const QString broken = QString::fromUtf8("caf\xC3 deploy\xFF\xFEing ok");
        const QSet<QString> terms = BrainLogic::terms(broken);
        QVERIFY(terms.contains(u"ok"_s));
        QVERIFY(terms.contains(u"deploy"_s));
        const QString huge = u"alpha beta gamma delta "_s.repeated(100000);
        QCOMPARE(BrainLogic::terms(huge).size(), 4);
    }
};

QTEST_GUILESS_MAIN(BrainTermsTest)
#include "braintermstest.moc"
