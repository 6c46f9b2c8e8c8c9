// The prompt builders: date, name, custom instructions, skill directive, joiner, search reach and
// the request window.
#include "conversation/PromptParts.h"
#include "conversation/TurnTiming.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace PromptParts;

using OptionalText = std::optional<QString>;
using OptionalTexts = QList<std::optional<QString>>;
Q_DECLARE_METATYPE(OptionalTexts)

namespace {

AnthropicClient::Message message(qsizetype tokens)
{
    return AnthropicClient::Message::plain(u"user"_s, QString(tokens * 4, u'a'));
}

} // namespace

class PromptPartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatsTheDateInEnglish()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        QCOMPARE(promptDateText(QDate(2026, 12, 14)), u"Monday, December 14, 2026"_s);
        QVERIFY(dateSentence(QDate(2026, 12, 5)).startsWith(u"Today's date is Saturday, December 5, 2026. Never"_s));
    }

    void namesTheUser()
    {
        QCOMPARE(userNameSentence(u"   "_s), OptionalText());
        QCOMPARE(userNameSentence(u"  Ada "_s),
            OptionalText(u"The user's name is Ada. Address them by name when it feels natural."_s));
    }

    void cutsCustomInstructions_data()
    {
        QTest::addColumn<QString>("instructions");
        QTest::addColumn<QString>("kept");
        const QString exact(8000, u'a');
        QTest::newRow("blank") << u" \n"_s << QString();
        QTest::newRow("2000 tokens whole") << exact << exact;
        QTest::newRow("2001 tokens, no break: 8000 characters") << exact + u"bbbb"_s << exact;
        const QString head(4000, u'h');
        QTest::newRow("break with enough before it") << head + u'\n' + QString(5000, u't') << head;
        const QString shortHead(3996, u'h'); // 999 tokens
        const QString shortCut = shortHead + u'\n' + QString(4003, u't');
        QTest::newRow("break with too little before it") << shortHead + u'\n' + QString(5000, u't') << shortCut;
        QTest::newRow("crlf is no break")
            << head + u"\r\n"_s + QString(5000, u't') << QString(head + u"\r\n"_s + QString(5000, u't')).left(8001);
    }

    void cutsCustomInstructions()
    {
        QFETCH(QString, instructions);
        QFETCH(QString, kept);
        const auto block = customInstructionsBlock(instructions);
        if (kept.isEmpty()) {
            QVERIFY(!block);
            return;
        }
        QVERIFY(block);
        QCOMPARE(*block, u"Follow these instructions from the user on every response:\n"_s + kept);
    }

    void buildsSkillDirective()
    {
        QVERIFY(!skillDirective(std::nullopt, u"x"_s));
        QVERIFY(!skillDirective(u"Tidy"_s, u"  \n"_s));
        const auto directive = skillDirective(u" Tidy"_s, u" do it \n"_s);
        QVERIFY(directive);
        QVERIFY(directive->startsWith(u"The user invoked the \" Tidy\" skill for this message."_s));
        QVERIFY(directive->endsWith(u"instructions above:\ndo it"_s));
    }

    void joinsParts_data()
    {
        QTest::addColumn<OptionalTexts>("parts");
        QTest::addColumn<OptionalText>("joined");
        QTest::newRow("absent, blank, a, b")
            << OptionalTexts { std::nullopt, u"  "_s, u"a"_s, u"b\n"_s } << OptionalText(u"a\n\nb"_s);
        QTest::newRow("nothing left") << OptionalTexts { std::nullopt, u""_s, u" \n"_s } << OptionalText();
    }

    void joinsParts()
    {
        QFETCH(OptionalTexts, parts);
        QFETCH(OptionalText, joined);
        QCOMPARE(joinPromptParts(parts), joined);
    }

    void listsSearchSources()
    {
        QCOMPARE(contextSearchSources({}, true), QList { ContextSource::memory });
        Connections all { true, true, true, true, true };
        QCOMPARE(contextSearchSources(all, true),
            (QList { ContextSource::memory, ContextSource::vault, ContextSource::linear, ContextSource::slack,
                ContextSource::mail, ContextSource::notion }));
        QVERIFY(!contextSearchSources(all, false).contains(ContextSource::mail));
    }

    void trimsToTheRequestWindow_data()
    {
        QTest::addColumn<QList<qsizetype>>("sizes");
        QTest::addColumn<qsizetype>("reserved");
        QTest::addColumn<int>("kept");
        QTest::newRow("one huge message stays") << QList<qsizetype> { 30000 } << qsizetype(0) << 1;
        QTest::newRow("two of 13000 lose the older") << QList<qsizetype> { 13000, 13000 } << qsizetype(0) << 1;
        QTest::newRow("fits exactly") << QList<qsizetype> { 11999, 12000 } << qsizetype(0) << 2;
        QTest::newRow("reserved counts") << QList<qsizetype> { 100, 100, 100 } << qsizetype(23800) << 1;
        QTest::newRow("empty") << QList<qsizetype> {} << qsizetype(0) << 0;
    }

    void trimsToTheRequestWindow()
    {
        QFETCH(QList<qsizetype>, sizes);
        QFETCH(qsizetype, reserved);
        QFETCH(int, kept);
        QList<AnthropicClient::Message> messages;
        for (const qsizetype size : sizes)
            messages.append(message(size));
        const auto window = trimToRequestBudget(messages, reserved);
        QCOMPARE(int(window.size()), kept);
        if (kept > 0)
            QCOMPARE(&window.back(), &messages.constLast());
    }

    void breaksDownTheWait()
    {
        using namespace std::chrono_literals;
        TurnTiming timing;
        QVERIFY(!timing.breakdown());
        timing.start(1000ms);
        timing.firstTokenAt = 1250ms;
        QCOMPARE(timing.breakdown()->second, u"model 250ms"_s);
        timing.markTurn(u"screen"_s, 1100ms);
        timing.markTurn(u"prompt built"_s, 1200ms);
        const auto line = timing.breakdown();
        QCOMPARE(line->first, 250);
        QCOMPARE(line->second, u"screen 100ms, prompt built 100ms, model 50ms"_s);
        QCOMPARE(timing.secondsToFirstToken(1000ms, 3000ms), 0.25);
        timing.firstTokenAt.reset();
        QCOMPARE(timing.secondsToFirstToken(1000ms, 3000ms), 2.0);
    }
};

QTEST_GUILESS_MAIN(PromptPartsTest)
#include "promptpartstest.moc"
