#include "bubble/BubbleAnswerText.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The bubble's answer as rich text: the inline styles of a finished answer, the streaming text as typed.
class BubbleAnswerTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesInlineStyles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inner");
        QTest::newRow("struck word") << u"Use ~~old~~ new."_s << u"Use <s>old</s> new."_s;
        QTest::newRow("strong code") << u"**`npm i`**"_s << u"<b><code>npm i</code></b>"_s;
        QTest::newRow("reference") << u"a &amp; b"_s << u"a &amp; b"_s;
    }

    void writesInlineStyles()
    {
        QFETCH(QString, text);
        QFETCH(QString, inner);
        const QString open = u"<span style=\"white-space: pre-wrap;\">"_s;
        QCOMPARE(BubbleAnswerText::html(text, false), open + inner + u"</span>"_s);
    }
};

QTEST_GUILESS_MAIN(BubbleAnswerTextTest)
#include "bubbleanswertexttest.moc"
